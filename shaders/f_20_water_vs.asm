// Water surfaces, vertex program, one per flag combination of the water set:
// the body in f_20_water_vs.inc, its vectors in the model's own frame.
#define PLANE_SPACE 0
#include "f_20_water_vs.inc"
