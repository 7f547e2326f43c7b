// Water surfaces, pixel program, one per flag combination of the water set:
// the body in f_20_water_ps.inc, its normal from the wave map's slopes.
#define NORMAL_MAPPED 0
#include "f_20_water_ps.inc"
