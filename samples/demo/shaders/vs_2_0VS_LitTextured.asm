// The sample game's lit, textured object: one directional light with an
// ambient term, per vertex, and the diffuse texture's coordinates passed on.
//! float4x4 mWorldViewProjection : c0
//! float4x4 mWorld : c4
//! float3 vLightDirection : c8
//! float4 vColorDiffuse : c9
//! float4 vColorAmbient : c10
vs_2_0
def c11, 0, 0, 0, 0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
m4x4 oPos, v0, c0
// world-space normal, then N.L against the direction light travels
m3x3 r0.xyz, v1, c4
nrm r1.xyz, r0
dp3 r2.x, r1, -c8
max r2.x, r2.x, c11.x
mad r3, c9, r2.x, c10
mov oD0, r3
mov oT0, v2
