#pragma once
// The constructor a stored constructor call means: its record keeps only
// the arguments, so the one Java picks for them.
#include <string>

class P_Parameters;
class TMethodInfo;
class TMosProcedure;
class TMosUnit;

// The most specific of the class's registered constructors that take the
// arguments in the first way any does, whatever the order they were
// registered in; several alike are refused, as javac refuses them. Where
// none takes them, the one they miss least, so that the refusal names the
// place that holds an argument nearly. Null where the class has no
// constructor of that many parameters.
const TMethodInfo* ConstructorFor(const P_Parameters* arguments, const std::string& className,
                                  TMosProcedure* procedure, TMosUnit* unit);
