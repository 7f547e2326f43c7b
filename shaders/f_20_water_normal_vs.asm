// Normal-mapped water surfaces, vertex program, one per flag combination of
// the water-normal set: the body in f_20_water_vs.inc, its vectors in the
// water plane's own frame (the frame its normal map is drawn in).
#define PLANE_SPACE 1
#include "f_20_water_vs.inc"
