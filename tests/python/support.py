"""What the Python tests share: the command run beside the module, its
arguments as keywords, and the table's text of a number written here from
its rule, not by the module."""
import csv
import decimal
import io
import math
import subprocess

import adiabat


def run_command(program, args, cwd):
    """The command's (stdout, stderr, status) for `args`, run in `cwd`."""
    done = subprocess.run([program] + list(args), cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True)
    return done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace"), done.returncode


def keywords(args):
    """The command's arguments as the keywords of one call, each value as
    typed; None when no call says them: argument syntax only the command
    has (an option without its value, a stray word), or fuels whose order
    keywords cannot keep."""
    options = {option["option"]: option for option in adiabat.options()}
    kwargs = {}
    i = 0
    while i < len(args):
        name, equals, value = args[i].partition("=")
        option = options.get(name)
        if option is None:
            return None
        i += 1
        if option["value"] is None:
            if equals:
                return None
            kwargs[option["keyword"]] = True
            continue
        if not equals and option["bare"] is not None and (i >= len(args) or args[i].startswith("-")):
            kwargs[option["keyword"]] = True
            continue
        if not equals:
            if i >= len(args) or args[i].startswith("--"):
                return None
            value = args[i]
            i += 1
        keyword = option["keyword"]
        if option["repeats"]:
            if keyword in kwargs and list(kwargs)[-1] != keyword:
                return None
            kwargs.setdefault(keyword, []).append(value)
        else:
            kwargs[keyword] = value
    fuel_keywords = [k for k in kwargs if k in ("fuel", "fuel_file", "blend")]
    return kwargs if len(fuel_keywords) <= 1 or _in_order(args, options, fuel_keywords) else None


def _in_order(args, options, fuel_keywords):
    """Whether the fuel options come one kind after another, as keywords do."""
    kinds = [options[a.partition("=")[0]]["keyword"] for a in args if a.partition("=")[0] in options]
    kinds = [k for k in kinds if k in fuel_keywords]
    runs = [k for j, k in enumerate(kinds) if j == 0 or kinds[j - 1] != k]
    return len(runs) == len(set(runs))


def shortest(x):
    """The table's text of x: the fewest digits that read back as x, in
    fixed or exponent form, whichever is shorter (fixed when as short), the
    exponent at least two digits; either zero "0", not a number "nan"."""
    if math.isnan(x):
        return "nan"
    if x == 0:
        return "0"
    if math.isinf(x):
        return "inf" if x > 0 else "-inf"
    sign = "-" if x < 0 else ""
    # repr gives the shortest digits that read back as x.
    parts = decimal.Decimal(repr(abs(x))).normalize().as_tuple()
    digits = "".join(map(str, parts.digits))
    exponent = parts.exponent
    n = len(digits)
    if exponent >= 0:
        # A whole number's digits as they are: as short as the shortest
        # digits padded with zeros, and nearer (exact).
        fixed = str(int(abs(x)))
    elif n + exponent > 0:
        fixed = digits[:n + exponent] + "." + digits[n + exponent:]
    else:
        fixed = "0." + "0" * -(n + exponent) + digits
    power = exponent + n - 1
    scientific = digits[0] + ("." + digits[1:] if n > 1 else "") + "e" + ("-" if power < 0 else "+") + "%02d" % abs(
        power)
    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def text_cell(text):
    """A text cell as the CSV holds it, before its quoting: a spreadsheet's
    formula character gets a quote before it."""
    return "'" + text if text[:1] in ("=", "+", "-", "@", "\t") else text


def csv_rows(text):
    """The header and the rows of a CSV text, each a list of cells."""
    rows = list(csv.reader(io.StringIO(text)))
    return rows[0], rows[1:]


def table_columns(table):
    """A table (DataFrame or dict of arrays) as {name: list of values}."""
    if isinstance(table, dict):
        return {name: list(values) for name, values in table.items()}
    return {name: list(table[name]) for name in table.columns}


def mismatches(table, csv_text):
    """Every cell of the table whose text is not the CSV's, as
    (row, column, value, cell): a number's shortest text must be the cell
    (NaN an empty cell or "nan"; the index's inf its word, "isentropic"), a
    truth "true" or "false", a text the cell."""
    header, rows = csv_rows(csv_text)
    columns = table_columns(table)
    found = []
    if list(columns) != header:
        return [("header", list(columns), header)]
    for name in header:
        if len(columns[name]) != len(rows):
            return [("rows", len(columns[name]), len(rows))]
    for r, row in enumerate(rows):
        for c, name in enumerate(header):
            value, cell = columns[name][r], row[c]
            if isinstance(value, str):
                same = text_cell(value) == cell
            elif isinstance(value, (bool,)) or type(value).__name__ == "bool_":
                same = ("true" if value else "false") == cell
            elif math.isnan(value):
                same = cell in ("", "nan")
            elif name == "index" and math.isinf(value):
                same = cell == "isentropic"
            else:
                same = shortest(float(value)) == cell
            if not same:
                found.append((r, name, value, cell))
    return found
