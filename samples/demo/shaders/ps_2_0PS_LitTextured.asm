// The lit colour times the diffuse texture.
//! sampler2D sDiffuseMap : s0
ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, v0
mov oC0, r0
