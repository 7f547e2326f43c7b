// The 2D layer's quad: one colour from the material.
//! float4 vColorMain : c0
ps_2_0
mov oC0, c0
