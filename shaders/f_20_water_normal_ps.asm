// Normal-mapped water surfaces, pixel program, one per flag combination of
// the water-normal set: the body in f_20_water_ps.inc, its normal from
// sNormalMap.
#define NORMAL_MAPPED 1
#include "f_20_water_ps.inc"
