/*
 * Holds the table of worksheet functions that formula code looks up by name or by index, and the
 * text forms of the numbers and error values that formulas contain. A name goes through
 * FindFunction to an index, and that index leads straight to the table row from which ParamClass
 * reads the class of each argument. This works only while a row's position equals its stored
 * index. The number and error conversions stand apart from the table and come in pairs, one to
 * text and one back. Nothing here changes shared state, so calls may come in any order.
 */
#include "spreadsheet/formulas/Functions.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

// Row n must carry index n, because FindFunction returns the stored index while ParamClass uses an
// index as a position. The NotAFunction rows keep that true across unused numbers: dropping row 53
// would make PV, index 56, read the row of FV. The two numbers after the name are the least and
// greatest argument counts. The last string has one letter per argument, and its final letter also
// serves all later arguments, so "VR" for CHOOSE means a value first and references from then on.
// "-" marks a function without arguments, an empty string a placeholder.
const std::array<TCellFunctionData, FunctionCount> FuncNameArray = {{
    {0, u"COUNT", 0, 30, false, fmValue, "R"},
    {1, u"IF", 2, 3, false, fmRef, "VRR"},
    {2, u"ISNA", 1, 1, false, fmValue, "V"},
    {3, u"ISERROR", 1, 1, false, fmValue, "V"},
    {4, u"SUM", 0, 30, false, fmValue, "R"},
    {5, u"AVERAGE", 1, 30, false, fmValue, "R"},
    {6, u"MIN", 1, 30, false, fmValue, "R"},
    {7, u"MAX", 1, 30, false, fmValue, "R"},
    {8, u"ROW", 0, 1, false, fmValue, "R"},
    {9, u"COLUMN", 0, 1, false, fmValue, "R"},
    {10, u"NA", 0, 0, false, fmValue, "-"},
    {11, u"NPV", 2, 30, false, fmValue, "VR"},
    {12, u"STDEV", 1, 30, false, fmValue, "R"},
    {13, u"DOLLAR", 1, 2, false, fmValue, "VV"},
    {14, u"FIXED", 1, 3, false, fmValue, "VVV"},
    {15, u"SIN", 1, 1, false, fmValue, "V"},
    {16, u"COS", 1, 1, false, fmValue, "V"},
    {17, u"TAN", 1, 1, false, fmValue, "V"},
    {18, u"ATAN", 1, 1, false, fmValue, "V"},
    {19, u"PI", 0, 0, false, fmValue, "-"},
    {20, u"SQRT", 1, 1, false, fmValue, "V"},
    {21, u"EXP", 1, 1, false, fmValue, "V"},
    {22, u"LN", 1, 1, false, fmValue, "V"},
    {23, u"LOG10", 1, 1, false, fmValue, "V"},
    {24, u"ABS", 1, 1, false, fmValue, "V"},
    {25, u"INT", 1, 1, false, fmValue, "V"},
    {26, u"SIGN", 1, 1, false, fmValue, "V"},
    {27, u"ROUND", 2, 2, false, fmValue, "VV"},
    {28, u"LOOKUP", 2, 3, false, fmValue, "VRR"},
    {29, u"INDEX", 2, 4, false, fmRef, "RVVV"},
    {30, u"REPT", 2, 2, false, fmValue, "VV"},
    {31, u"MID", 3, 3, false, fmValue, "VVV"},
    {32, u"LEN", 1, 1, false, fmValue, "V"},
    {33, u"VALUE", 1, 1, false, fmValue, "V"},
    {34, u"TRUE", 0, 0, false, fmValue, "-"},
    {35, u"FALSE", 0, 0, false, fmValue, "-"},
    {36, u"AND", 1, 30, false, fmValue, "R"},
    {37, u"OR", 1, 30, false, fmValue, "R"},
    {38, u"NOT", 1, 1, false, fmValue, "V"},
    {39, u"MOD", 2, 2, false, fmValue, "VV"},
    {40, u"DCOUNT", 3, 3, false, fmValue, "RRR"},
    {41, u"DSUM", 3, 3, false, fmValue, "RRR"},
    {42, u"DAVERAGE", 3, 3, false, fmValue, "RRR"},
    {43, u"DMIN", 3, 3, false, fmValue, "RRR"},
    {44, u"DMAX", 3, 3, false, fmValue, "RRR"},
    {45, u"DSTDEV", 3, 3, false, fmValue, "RRR"},
    {46, u"VAR", 1, 30, false, fmValue, "R"},
    {47, u"DVAR", 3, 3, false, fmValue, "RRR"},
    {48, u"TEXT", 2, 2, false, fmValue, "VV"},
    {49, u"LINEST", 1, 4, false, fmArray, "RRVV"},
    {50, u"TREND", 1, 4, false, fmArray, "RRRV"},
    {51, u"LOGEST", 1, 4, false, fmArray, "RRVV"},
    {52, u"GROWTH", 1, 4, false, fmArray, "RRRV"},
    {53, u"NotAFunction53", 0, 0, false, fmValue, ""},
    {54, u"NotAFunction54", 0, 0, false, fmValue, ""},
    {55, u"NotAFunction55", 0, 0, false, fmValue, ""},
    {56, u"PV", 3, 5, false, fmValue, "VVVVV"},
    {57, u"FV", 3, 5, false, fmValue, "VVVVV"},
    {58, u"NPER", 3, 5, false, fmValue, "VVVVV"},
    {59, u"PMT", 3, 5, false, fmValue, "VVVVV"},
    {60, u"RATE", 3, 6, false, fmValue, "VVVVVV"},
    {61, u"MIRR", 3, 3, false, fmValue, "RVV"},
    {62, u"IRR", 1, 2, false, fmValue, "RV"},
    {63, u"RAND", 0, 0, true, fmValue, "-"},
    {64, u"MATCH", 2, 3, false, fmValue, "VRR"},
    {65, u"DATE", 3, 3, false, fmValue, "VVV"},
    {66, u"TIME", 3, 3, false, fmValue, "VVV"},
    {67, u"DAY", 1, 1, false, fmValue, "V"},
    {68, u"MONTH", 1, 1, false, fmValue, "V"},
    {69, u"YEAR", 1, 1, false, fmValue, "V"},
    {70, u"WEEKDAY", 1, 2, false, fmValue, "VV"},
    {71, u"HOUR", 1, 1, false, fmValue, "V"},
    {72, u"MINUTE", 1, 1, false, fmValue, "V"},
    {73, u"SECOND", 1, 1, false, fmValue, "V"},
    {74, u"NOW", 0, 0, true, fmValue, "-"},
    {75, u"AREAS", 1, 1, false, fmValue, "R"},
    {76, u"ROWS", 1, 1, false, fmValue, "R"},
    {77, u"COLUMNS", 1, 1, false, fmValue, "R"},
    {78, u"OFFSET", 3, 5, true, fmRef, "RVVVV"},
    {79, u"NotAFunction79", 0, 0, false, fmValue, ""},
    {80, u"NotAFunction80", 0, 0, false, fmValue, ""},
    {81, u"NotAFunction81", 0, 0, false, fmValue, ""},
    {82, u"SEARCH", 2, 3, false, fmValue, "VVV"},
    {83, u"TRANSPOSE", 1, 1, false, fmArray, "A"},
    {84, u"NotAFunction84", 0, 0, false, fmValue, ""},
    {85, u"NotAFunction85", 0, 0, false, fmValue, ""},
    {86, u"TYPE", 1, 1, false, fmValue, "V"},
    {87, u"NotAFunction87", 0, 0, false, fmValue, ""},
    {88, u"NotAFunction88", 0, 0, false, fmValue, ""},
    {89, u"NotAFunction89", 0, 0, false, fmValue, ""},
    {90, u"NotAFunction90", 0, 0, false, fmValue, ""},
    {91, u"NotAFunction91", 0, 0, false, fmValue, ""},
    {92, u"NotAFunction92", 0, 0, false, fmValue, ""},
    {93, u"NotAFunction93", 0, 0, false, fmValue, ""},
    {94, u"NotAFunction94", 0, 0, false, fmValue, ""},
    {95, u"NotAFunction95", 0, 0, false, fmValue, ""},
    {96, u"NotAFunction96", 0, 0, false, fmValue, ""},
    {97, u"ATAN2", 2, 2, false, fmValue, "VV"},
    {98, u"ASIN", 1, 1, false, fmValue, "V"},
    {99, u"ACOS", 1, 1, false, fmValue, "V"},
    {100, u"CHOOSE", 2, 30, false, fmRef, "VR"},
    {101, u"HLOOKUP", 3, 4, false, fmValue, "VRRV"},
    {102, u"VLOOKUP", 3, 4, false, fmValue, "VRRV"},
    {103, u"NotAFunction103", 0, 0, false, fmValue, ""},
    {104, u"NotAFunction104", 0, 0, false, fmValue, ""},
    {105, u"ISREF", 1, 1, false, fmValue, "R"},
    {106, u"NotAFunction106", 0, 0, false, fmValue, ""},
    {107, u"NotAFunction107", 0, 0, false, fmValue, ""},
    {108, u"NotAFunction108", 0, 0, false, fmValue, ""},
    {109, u"LOG", 1, 2, false, fmValue, "VV"},
    {110, u"NotAFunction110", 0, 0, false, fmValue, ""},
    {111, u"CHAR", 1, 1, false, fmValue, "V"},
    {112, u"LOWER", 1, 1, false, fmValue, "V"},
    {113, u"UPPER", 1, 1, false, fmValue, "V"},
    {114, u"PROPER", 1, 1, false, fmValue, "V"},
    {115, u"LEFT", 1, 2, false, fmValue, "VV"},
    {116, u"RIGHT", 1, 2, false, fmValue, "VV"},
    {117, u"EXACT", 2, 2, false, fmValue, "VV"},
    {118, u"TRIM", 1, 1, false, fmValue, "V"},
    {119, u"REPLACE", 4, 4, false, fmValue, "VVVV"},
    {120, u"SUBSTITUTE", 3, 4, false, fmValue, "VVVV"},
    {121, u"CODE", 1, 1, false, fmValue, "V"},
    {122, u"NotAFunction122", 0, 0, false, fmValue, ""},
    {123, u"NotAFunction123", 0, 0, false, fmValue, ""},
    {124, u"FIND", 2, 3, false, fmValue, "VVV"},
    {125, u"CELL", 1, 2, true, fmValue, "VR"},
    {126, u"ISERR", 1, 1, false, fmValue, "V"},
    {127, u"ISTEXT", 1, 1, false, fmValue, "V"},
    {128, u"ISNUMBER", 1, 1, false, fmValue, "V"},
    {129, u"ISBLANK", 1, 1, false, fmValue, "V"},
    {130, u"T", 1, 1, false, fmValue, "R"},
    {131, u"N", 1, 1, false, fmValue, "R"},
    {132, u"NotAFunction132", 0, 0, false, fmValue, ""},
    {133, u"NotAFunction133", 0, 0, false, fmValue, ""},
    {134, u"NotAFunction134", 0, 0, false, fmValue, ""},
    {135, u"NotAFunction135", 0, 0, false, fmValue, ""},
    {136, u"NotAFunction136", 0, 0, false, fmValue, ""},
    {137, u"NotAFunction137", 0, 0, false, fmValue, ""},
    {138, u"NotAFunction138", 0, 0, false, fmValue, ""},
    {139, u"NotAFunction139", 0, 0, false, fmValue, ""},
    {140, u"DATEVALUE", 1, 1, false, fmValue, "V"},
    {141, u"TIMEVALUE", 1, 1, false, fmValue, "V"},
    {142, u"SLN", 3, 3, false, fmValue, "VVV"},
    {143, u"SYD", 4, 4, false, fmValue, "VVVV"},
    {144, u"DDB", 4, 5, false, fmValue, "VVVVV"},
    {145, u"NotAFunction145", 0, 0, false, fmValue, ""},
    {146, u"NotAFunction146", 0, 0, false, fmValue, ""},
    {147, u"NotAFunction147", 0, 0, false, fmValue, ""},
    {148, u"INDIRECT", 1, 2, true, fmRef, "VV"},
    {149, u"NotAFunction149", 0, 0, false, fmValue, ""},
    {150, u"NotAFunction150", 0, 0, false, fmValue, ""},
    {151, u"NotAFunction151", 0, 0, false, fmValue, ""},
    {152, u"NotAFunction152", 0, 0, false, fmValue, ""},
    {153, u"NotAFunction153", 0, 0, false, fmValue, ""},
    {154, u"NotAFunction154", 0, 0, false, fmValue, ""},
    {155, u"NotAFunction155", 0, 0, false, fmValue, ""},
    {156, u"NotAFunction156", 0, 0, false, fmValue, ""},
    {157, u"NotAFunction157", 0, 0, false, fmValue, ""},
    {158, u"NotAFunction158", 0, 0, false, fmValue, ""},
    {159, u"NotAFunction159", 0, 0, false, fmValue, ""},
    {160, u"NotAFunction160", 0, 0, false, fmValue, ""},
    {161, u"NotAFunction161", 0, 0, false, fmValue, ""},
    {162, u"CLEAN", 1, 1, false, fmValue, "V"},
    {163, u"MDETERM", 1, 1, false, fmValue, "A"},
    {164, u"MINVERSE", 1, 1, false, fmArray, "A"},
    {165, u"MMULT", 2, 2, false, fmArray, "AA"},
    {166, u"NotAFunction166", 0, 0, false, fmValue, ""},
    {167, u"IPMT", 4, 6, false, fmValue, "VVVVVV"},
    {168, u"PPMT", 4, 6, false, fmValue, "VVVVVV"},
    {169, u"COUNTA", 0, 30, false, fmValue, "R"},
    {170, u"NotAFunction170", 0, 0, false, fmValue, ""},
    {171, u"NotAFunction171", 0, 0, false, fmValue, ""},
    {172, u"NotAFunction172", 0, 0, false, fmValue, ""},
    {173, u"NotAFunction173", 0, 0, false, fmValue, ""},
    {174, u"NotAFunction174", 0, 0, false, fmValue, ""},
    {175, u"NotAFunction175", 0, 0, false, fmValue, ""},
    {176, u"NotAFunction176", 0, 0, false, fmValue, ""},
    {177, u"NotAFunction177", 0, 0, false, fmValue, ""},
    {178, u"NotAFunction178", 0, 0, false, fmValue, ""},
    {179, u"NotAFunction179", 0, 0, false, fmValue, ""},
    {180, u"NotAFunction180", 0, 0, false, fmValue, ""},
    {181, u"NotAFunction181", 0, 0, false, fmValue, ""},
    {182, u"NotAFunction182", 0, 0, false, fmValue, ""},
    {183, u"PRODUCT", 0, 30, false, fmValue, "R"},
    {184, u"FACT", 1, 1, false, fmValue, "V"},
    {185, u"NotAFunction185", 0, 0, false, fmValue, ""},
    {186, u"NotAFunction186", 0, 0, false, fmValue, ""},
    {187, u"NotAFunction187", 0, 0, false, fmValue, ""},
    {188, u"NotAFunction188", 0, 0, false, fmValue, ""},
    {189, u"DPRODUCT", 3, 3, false, fmValue, "RRR"},
    {190, u"ISNONTEXT", 1, 1, false, fmValue, "V"},
    {191, u"NotAFunction191", 0, 0, false, fmValue, ""},
    {192, u"NotAFunction192", 0, 0, false, fmValue, ""},
    {193, u"STDEVP", 1, 30, false, fmValue, "R"},
    {194, u"VARP", 1, 30, false, fmValue, "R"},
    {195, u"DSTDEVP", 3, 3, false, fmValue, "RRR"},
    {196, u"DVARP", 3, 3, false, fmValue, "RRR"},
    {197, u"TRUNC", 1, 2, false, fmValue, "VV"},
    {198, u"ISLOGICAL", 1, 1, false, fmValue, "V"},
    {199, u"DCOUNTA", 3, 3, false, fmValue, "RRR"},
    {200, u"NotAFunction200", 0, 0, false, fmValue, ""},
    {201, u"NotAFunction201", 0, 0, false, fmValue, ""},
    {202, u"NotAFunction202", 0, 0, false, fmValue, ""},
    {203, u"NotAFunction203", 0, 0, false, fmValue, ""},
    {204, u"USDOLLAR", 1, 2, false, fmValue, "VV"},
    {205, u"FINDB", 2, 3, false, fmValue, "VVV"},
    {206, u"SEARCHB", 2, 3, false, fmValue, "VVV"},
    {207, u"REPLACEB", 4, 4, false, fmValue, "VVVV"},
    {208, u"LEFTB", 1, 2, false, fmValue, "VV"},
    {209, u"RIGHTB", 1, 2, false, fmValue, "VV"},
    {210, u"MIDB", 3, 3, false, fmValue, "VVV"},
    {211, u"LENB", 1, 1, false, fmValue, "V"},
    {212, u"ROUNDUP", 2, 2, false, fmValue, "VV"},
    {213, u"ROUNDDOWN", 2, 2, false, fmValue, "VV"},
    {214, u"ASC", 1, 1, false, fmValue, "V"},
    {215, u"DBSC", 1, 1, false, fmValue, "V"},
    {216, u"RANK", 2, 3, false, fmValue, "VRV"},
    {217, u"NotAFunction217", 0, 0, false, fmValue, ""},
    {218, u"NotAFunction218", 0, 0, false, fmValue, ""},
    {219, u"ADDRESS", 2, 5, false, fmValue, "VVVVV"},
    {220, u"DAYS360", 2, 3, false, fmValue, "VVV"},
    {221, u"TODAY", 0, 0, true, fmValue, "-"},
    {222, u"VDB", 5, 7, false, fmValue, "VVVVVVV"},
    {223, u"NotAFunction223", 0, 0, false, fmValue, ""},
    {224, u"NotAFunction224", 0, 0, false, fmValue, ""},
    {225, u"NotAFunction225", 0, 0, false, fmValue, ""},
    {226, u"NotAFunction226", 0, 0, false, fmValue, ""},
    {227, u"MEDIAN", 1, 30, false, fmValue, "R"},
    {228, u"SUMPRODUCT", 1, 30, false, fmValue, "A"},
    {229, u"SINH", 1, 1, false, fmValue, "V"},
    {230, u"COSH", 1, 1, false, fmValue, "V"},
    {231, u"TANH", 1, 1, false, fmValue, "V"},
    {232, u"ASINH", 1, 1, false, fmValue, "V"},
    {233, u"ACOSH", 1, 1, false, fmValue, "V"},
    {234, u"ATANH", 1, 1, false, fmValue, "V"},
    {235, u"DGET", 3, 3, false, fmValue, "RRR"},
    {236, u"NotAFunction236", 0, 0, false, fmValue, ""},
    {237, u"NotAFunction237", 0, 0, false, fmValue, ""},
    {238, u"NotAFunction238", 0, 0, false, fmValue, ""},
    {239, u"NotAFunction239", 0, 0, false, fmValue, ""},
    {240, u"NotAFunction240", 0, 0, false, fmValue, ""},
    {241, u"NotAFunction241", 0, 0, false, fmValue, ""},
    {242, u"NotAFunction242", 0, 0, false, fmValue, ""},
    {243, u"NotAFunction243", 0, 0, false, fmValue, ""},
    {244, u"INFO", 1, 1, false, fmValue, "V"},
    {245, u"NotAFunction245", 0, 0, false, fmValue, ""},
    {246, u"NotAFunction246", 0, 0, false, fmValue, ""},
    {247, u"DB", 4, 5, false, fmValue, "VVVVV"},
    {248, u"NotAFunction248", 0, 0, false, fmValue, ""},
    {249, u"NotAFunction249", 0, 0, false, fmValue, ""},
    {250, u"NotAFunction250", 0, 0, false, fmValue, ""},
    {251, u"NotAFunction251", 0, 0, false, fmValue, ""},
    {252, u"FREQUENCY", 2, 2, false, fmArray, "RR"},
    {253, u"NotAFunction253", 0, 0, false, fmValue, ""},
    {254, u"NotAFunction254", 0, 0, false, fmValue, ""},
    {255, u"NotAFunction255", 0, 0, false, fmValue, ""},
    {256, u"NotAFunction256", 0, 0, false, fmValue, ""},
    {257, u"NotAFunction257", 0, 0, false, fmValue, ""},
    {258, u"NotAFunction258", 0, 0, false, fmValue, ""},
    {259, u"NotAFunction259", 0, 0, false, fmValue, ""},
    {260, u"NotAFunction260", 0, 0, false, fmValue, ""},
    {261, u"ERROR.TYPE", 1, 1, false, fmValue, "V"},
    {262, u"NotAFunction262", 0, 0, false, fmValue, ""},
    {263, u"NotAFunction263", 0, 0, false, fmValue, ""},
    {264, u"NotAFunction264", 0, 0, false, fmValue, ""},
    {265, u"NotAFunction265", 0, 0, false, fmValue, ""},
    {266, u"NotAFunction266", 0, 0, false, fmValue, ""},
    {267, u"NotAFunction267", 0, 0, false, fmValue, ""},
    {268, u"NotAFunction268", 0, 0, false, fmValue, ""},
    {269, u"AVEDEV", 1, 30, false, fmValue, "R"},
    {270, u"BETADIST", 3, 5, false, fmValue, "VVVVV"},
    {271, u"GAMMALN", 1, 1, false, fmValue, "V"},
    {272, u"BETAINV", 3, 5, false, fmValue, "VVVVV"},
    {273, u"BINOMDIST", 4, 4, false, fmValue, "VVVV"},
    {274, u"CHIDIST", 2, 2, false, fmValue, "VV"},
    {275, u"CHIINV", 2, 2, false, fmValue, "VV"},
    {276, u"COMBIN", 2, 2, false, fmValue, "VV"},
    {277, u"CONFIDENCE", 3, 3, false, fmValue, "VVV"},
    {278, u"CRITBINOM", 3, 3, false, fmValue, "VVV"},
    {279, u"EVEN", 1, 1, false, fmValue, "V"},
    {280, u"EXPONDIST", 3, 3, false, fmValue, "VVV"},
    {281, u"FDIST", 3, 3, false, fmValue, "VVV"},
    {282, u"FINV", 3, 3, false, fmValue, "VVV"},
    {283, u"FISHER", 1, 1, false, fmValue, "V"},
    {284, u"FISHERINV", 1, 1, false, fmValue, "V"},
    {285, u"FLOOR", 2, 2, false, fmValue, "VV"},
    {286, u"GAMMADIST", 4, 4, false, fmValue, "VVVV"},
    {287, u"GAMMAINV", 3, 3, false, fmValue, "VVV"},
    {288, u"CEILING", 2, 2, false, fmValue, "VV"},
    {289, u"HYPGEOMDIST", 4, 4, false, fmValue, "VVVV"},
    {290, u"LOGNORMDIST", 3, 3, false, fmValue, "VVV"},
    {291, u"LOGINV", 3, 3, false, fmValue, "VVV"},
    {292, u"NEGBINOMDIST", 3, 3, false, fmValue, "VVV"},
    {293, u"NORMDIST", 4, 4, false, fmValue, "VVVV"},
    {294, u"NORMSDIST", 1, 1, false, fmValue, "V"},
    {295, u"NORMINV", 3, 3, false, fmValue, "VVV"},
    {296, u"NORMSINV", 1, 1, false, fmValue, "V"},
    {297, u"STANDARDIZE", 3, 3, false, fmValue, "VVV"},
    {298, u"ODD", 1, 1, false, fmValue, "V"},
    {299, u"PERMUT", 2, 2, false, fmValue, "VV"},
    {300, u"POISSON", 3, 3, false, fmValue, "VVV"},
    {301, u"TDIST", 3, 3, false, fmValue, "VVV"},
    {302, u"WEIBULL", 4, 4, false, fmValue, "VVVV"},
    {303, u"SUMXMY2", 2, 2, false, fmValue, "AA"},
    {304, u"SUMX2MY2", 2, 2, false, fmValue, "AA"},
    {305, u"SUMX2PY2", 2, 2, false, fmValue, "AA"},
    {306, u"CHITEST", 2, 2, false, fmValue, "AA"},
    {307, u"CORREL", 2, 2, false, fmValue, "AA"},
    {308, u"COVAR", 2, 2, false, fmValue, "AA"},
    {309, u"FORECAST", 3, 3, false, fmValue, "VAA"},
    {310, u"FTEST", 2, 2, false, fmValue, "AA"},
    {311, u"INTERCEPT", 2, 2, false, fmValue, "AA"},
    {312, u"PEARSON", 2, 2, false, fmValue, "AA"},
    {313, u"RSQ", 2, 2, false, fmValue, "AA"},
    {314, u"STEYX", 2, 2, false, fmValue, "AA"},
    {315, u"SLOPE", 2, 2, false, fmValue, "AA"},
    {316, u"TTEST", 4, 4, false, fmValue, "AAVV"},
    {317, u"PROB", 3, 4, false, fmValue, "AAVV"},
    {318, u"DEVSQ", 1, 30, false, fmValue, "R"},
    {319, u"GEOMEAN", 1, 30, false, fmValue, "R"},
    {320, u"HARMEAN", 1, 30, false, fmValue, "R"},
    {321, u"SUMSQ", 0, 30, false, fmValue, "R"},
    {322, u"KURT", 1, 30, false, fmValue, "R"},
    {323, u"SKEW", 1, 30, false, fmValue, "R"},
    {324, u"ZTEST", 2, 3, false, fmValue, "RVV"},
    {325, u"LARGE", 2, 2, false, fmValue, "RV"},
    {326, u"SMALL", 2, 2, false, fmValue, "RV"},
    {327, u"QUARTILE", 2, 2, false, fmValue, "RV"},
    {328, u"PERCENTILE", 2, 2, false, fmValue, "RV"},
    {329, u"PERCENTRANK", 2, 3, false, fmValue, "RVV"},
    {330, u"MODE", 1, 30, false, fmValue, "A"},
    {331, u"TRIMMEAN", 2, 2, false, fmValue, "RV"},
    {332, u"TINV", 2, 2, false, fmValue, "VV"},
    {333, u"NotAFunction333", 0, 0, false, fmValue, ""},
    {334, u"NotAFunction334", 0, 0, false, fmValue, ""},
    {335, u"NotAFunction335", 0, 0, false, fmValue, ""},
    {336, u"CONCATENATE", 0, 30, false, fmValue, "V"},
    {337, u"POWER", 2, 2, false, fmValue, "VV"},
    {338, u"NotAFunction338", 0, 0, false, fmValue, ""},
    {339, u"NotAFunction339", 0, 0, false, fmValue, ""},
    {340, u"NotAFunction340", 0, 0, false, fmValue, ""},
    {341, u"NotAFunction341", 0, 0, false, fmValue, ""},
    {342, u"RADIANS", 1, 1, false, fmValue, "V"},
    {343, u"DEGREES", 1, 1, false, fmValue, "V"},
    {344, u"SUBTOTAL", 2, 30, false, fmValue, "VR"},
    {345, u"SUMIF", 2, 3, false, fmValue, "RVR"},
    {346, u"COUNTIF", 2, 2, false, fmValue, "RV"},
    {347, u"COUNTBLANK", 1, 1, false, fmValue, "R"},
    {348, u"NotAFunction348", 0, 0, false, fmValue, ""},
    {349, u"NotAFunction349", 0, 0, false, fmValue, ""},
    {350, u"ISPMT", 4, 4, false, fmValue, "VVVV"},
    {351, u"DATEDIF", 3, 3, false, fmValue, "VVV"},
    {352, u"DATESTRING", 1, 1, false, fmValue, "V"},
    {353, u"NUMBERSTRING", 2, 2, false, fmValue, "VV"},
    {354, u"ROMAN", 1, 2, false, fmValue, "VV"},
    {355, u"NotAFunction355", 0, 0, false, fmValue, ""},
    {356, u"NotAFunction356", 0, 0, false, fmValue, ""},
    {357, u"NotAFunction357", 0, 0, false, fmValue, ""},
    {358, u"GETPIVOTDATA", 2, 30, false, fmValue, "V"},
    {359, u"HYPERLINK", 1, 2, false, fmValue, "VV"},
    {360, u"PHONETIC", 1, 1, false, fmValue, "R"},
    {361, u"AVERAGEA", 1, 30, false, fmValue, "R"},
    {362, u"MAXA", 1, 30, false, fmValue, "R"},
    {363, u"MINA", 1, 30, false, fmValue, "R"},
    {364, u"STDEVPA", 1, 30, false, fmValue, "R"},
    {365, u"VARPA", 1, 30, false, fmValue, "R"},
    {366, u"STDEVA", 1, 30, false, fmValue, "R"},
    {367, u"VARA", 1, 30, false, fmValue, "R"},
}};

// Scans the rows in order and stops at the first name equal to the argument. When nothing matches,
// index keeps whatever the caller had in it, so the result must be tested before index is used.
bool FindFunction(std::u16string_view name, std::int32_t& index) {
    for (const TCellFunctionData& row : FuncNameArray) {
        // The comparison is exact and by content: "SUM" gives index 4, while "sum" or "SUM " finds
        // nothing. Callers have to bring the name into the table's upper-case spelling first.
        if (std::u16string_view(row.Name) == name) {
            // The stored index is returned, not the loop position. The two agree as long as the
            // table has no gaps, which the ParamClass overload taking an index depends on.
            index = row.Index;
            return true;
        }
    }
    return false;
}

// Gives the class that argument i, counted from 0, is expected to have. For VLOOKUP, "VRRV",
// argument 0 is a value, 1 and 2 are references and 3 is a value again. The number of arguments is
// not checked against the row's limits here.
TFmReturnType ParamClass(const TCellFunctionData& row, std::int32_t i) {
    // This return has to stay ahead of the clamp below, since size() - 1 on an empty string would
    // wrap round to a huge number and the lookup would read outside the string.
    if (row.ParamType.empty()) return fmValue;  // a placeholder takes no arguments
    // Clamps i into the string from both ends. A negative i reads the first letter, and an i past
    // the end reads the last one, which is how a single letter covers a long argument list: SUM
    // has only "R", so argument 7 becomes position 0 and is a reference. For IF, "VRR", argument 2
    // reads position 2 directly.
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(i, 0)), row.ParamType.size() - 1);
    switch (row.ParamType[at]) {
        // "-" shares the value case, so asking about an argument of PI or NOW yields fmValue
        // instead of an exception.
        case '-':
        case 'V':
            return fmValue;
        case 'R':
            return fmRef;
        case 'A':
            return fmArray;
        default:
            // Reached only when a table row holds a letter other than -, V, R or A, so it points
            // to a mistake in the table and not in the user's formula. A new letter needs its own
            // case above.
            throw EExcelException(ErrInternal);
    }
}

// The same lookup for callers that hold only a function index, such as the one FindFunction
// returns. It picks the row by position and leaves the clamping of i to the other overload.
TFmReturnType ParamClass(std::int32_t functionIndex, std::int32_t i) {
    // operator[] of std::array does no range check, so the index is tested on both sides first.
    // The negative test also has to come before the cast to size_t, which would turn -1 into a
    // very large position.
    if (functionIndex < 0 || functionIndex >= FunctionCount) throw EExcelException(ErrInternal);
    return ParamClass(FuncNameArray[static_cast<std::size_t>(functionIndex)], i);
}

// Writes a number as formula text without using the locale, so the decimal separator is a point
// everywhere. The value is first split into its significant digits and a decimal exponent, and the
// text is then rebuilt from those two: 1234.5 becomes digits "12345" with exponent 3, and comes
// out as "1234.5".
std::u16string FormulaFloatToText(double value) {
    // NaN and the infinities must leave before the digits are taken apart. std::to_chars writes
    // them as words without an exponent, and the search for 'e' below would find nothing to split
    // at.
    if (std::isnan(value)) return u"NAN";
    if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
    // Negative zero compares equal to 0, so it ends here too and never reaches the sign step.
    if (value == 0) return u"0";  // the language has no negative zero
    // The shortest digits that read back to the same double, laid out as
    // "%G" lays out 15 digits: positional for exponents -4 to 14, else
    // scientific without a plus sign or leading zeros ("1E20", "1E-5").
    char buf[64];
    // With no precision given, std::to_chars produces the shortest digits that restore the same
    // double. The longest result has a sign, 17 digits, a point and a four- or five-character
    // exponent, about 24 characters, so the 64-byte buffer cannot run out and r.ec is not looked
    // at.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    // Scientific format always writes an exponent for a finite value, so 'e' is found and the
    // character after it is its sign. The steps below index from this position without testing it.
    const std::size_t e = sci.find('e');
    std::string digits;
    // Collects the digits before the exponent and drops the sign and the point: "-1.25e+02" leaves
    // "125". The first digit therefore stands for 10 to the power of the exponent.
    for (char c : sci.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    int exponent = 0;
    // std::from_chars accepts a minus sign but not a plus sign, so a plus has to be skipped.
    // "1e+20" is read from "20" and gives 20, while "1e-05" is read from "-05" and gives -5, which
    // also loses the leading zero.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    // The sign was dropped with the other non-digits, so it is taken from the value again and put
    // in front for all four layouts.
    std::string out = value < 0 ? "-" : "";
    const int n = static_cast<int>(digits.size());
    // The layout depends on the exponent alone, not on how many digits there are. 0.0001 has
    // exponent -4 and stays positional, 0.00001 becomes "1E-5"; 1E14 is written out as
    // 100000000000000, 1E15 is not.
    if (exponent < -4 || exponent >= 15) {
        out += digits[0];
        // The point is written only when digits follow it, so 1E20 does not turn into "1.E20",
        // while digits "15" with exponent -7 give "1.5E-7".
        if (n > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // The exponent is -1 to -4 here, and one zero fewer than its size goes between the point
        // and the first digit. 0.00015 has digits "15" and exponent -4, so three zeros are added:
        // "0.00015".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (n <= exponent + 1) {
        // A whole number: exponent + 1 places stand before the point, and the shortest digits
        // leave out trailing zeros, which are put back here. 1500 has digits "15" and exponent 3,
        // so two zeros follow. When the counts are equal, as for 123, nothing is added.
        out += digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
    } else {
        // More digits remain than places before the point, so at least one digit falls behind it
        // and the text cannot end in a bare point. For 1234.5, whole is 4 and the digits split
        // into "1234" and "5".
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
    // Widening character by character is enough because the text holds only ASCII: digits, a minus
    // sign, a point and E.
    return std::u16string(out.begin(), out.end());
}

// Reads a number from formula text. Text that ParseInvariantFloat rejects raises EConvertError
// with the text quoted in the message, so a caller never receives the initial 0 in place of a
// failed parse.
double FormulaTextToFloat(std::u16string_view text) {
    double v = 0;
    if (!ParseInvariantFloat(text, v))
        throw EConvertError("'" + Utf16ToUtf8(text) + "' is not a valid floating point value");
    return v;
}

// Turns an error code into its literal by scanning FormulaErrorLiterals. A code that is not in
// that table yields fmErrUnknown and no exception, so the caller gets a text for any byte.
std::u16string FormulaErrorText(std::uint8_t code) {
    for (const TFormulaErrorLiteral& e : FormulaErrorLiterals)
        if (e.Code == code) return std::u16string(e.Text);
    return fmErrUnknown;
}

// The reverse of FormulaErrorText over the same table, so a literal added there is known in both
// directions. Unlike the other direction it reports failure, through the result, and then leaves
// code unchanged.
bool FormulaErrorCode(std::u16string_view text, std::uint8_t& code) {
    for (const TFormulaErrorLiteral& e : FormulaErrorLiterals) {
        // The whole text must match exactly, so a literal with other letter case, surrounding
        // blanks or anything behind it is not recognized.
        if (e.Text == text) {
            code = e.Code;
            return true;
        }
    }
    return false;
}

}  // namespace qor
