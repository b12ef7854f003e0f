// Numbers as text: the one place where the program turns a number into
// characters. Every form is std::to_chars', the bytes printf writes in the C
// locale whatever the locale is.
#pragma once

#include <string>

namespace adiabat {

// Into [first, last): each returns the end of what it wrote, or null when the
// text does not fit.
// `decimals` decimals, as "%.*f".
char* writeFixed(char* first, char* last, double value, int decimals);
// One digit before the point and `digits` after it, as "%.*e": "2.5e+03".
char* writeScientific(char* first, char* last, double value, int digits);
char* writeInteger(char* first, char* last, long long value);

// The fewest digits that read back as the same value: "0.1", "1e+22", "-0",
// "nan". A float's are those of the float: 0.21f is "0.21".
std::string shortestText(double value);
std::string shortestText(float value);
// The same in exponent form: "3.8646e+08".
std::string shortestScientificText(double value);

// The table's and the trace's form: the shortest, but a zero of either sign
// "0" and a value that is not a number "nan".
void appendRoundTrip(std::string& out, double value);
std::string roundTrip(double value);

// `digits` significant digits, as "%.*g": "1.5", "2500", "1e+06".
void appendGeneral(std::string& out, double value, int digits);
std::string generalText(double value, int digits);

// A number in six significant digits, for notes and titles; "NaN" when it is not one.
std::string shortNumber(double value);

// `decimals` decimals, as "%.*f", of any value (the largest double has 309 digits).
void appendFixed(std::string& out, double value, int decimals);
std::string fixedText(double value, int decimals);

// `digits` after the point, as "%.*e".
std::string scientificText(double value, int digits);

void appendInteger(std::string& out, long long value);

}  // namespace adiabat
