// The fixed vertex programs of the sky layers, the rain, the shadows and the
// flat passes, each selected by its name. Positions go through
// mWorldViewProjection; a texture transform vTTn = (scale u, scale v,
// offset u, offset v) gives layer n's coordinates from the vertex's uv.
// - VS_OPS1, VS_OPS2, VS_OPS3: one, two or three layers (vTT0, vTT1, vTT2)
//   in oT0, oT1, oT2. VS_OPSC: the vertex colour times vColorAmbient in oD0;
//   VS_OPSC1 that and one layer.
// - VS_RAINMAP: oT0.x = (world height - vTT0.y) * 1000, the height above
//   the rain map's base in thousandths (mWorld).
// - VS_RAINMAP_DROP: the four vertices of a drop share its ground point;
//   the drop stands (1 - frc((fTime.x * vTT0.x + phase) / L)) * L above it
//   (phase the normal's x, L its fall length, the second coordinate of set
//   1) and is spread into a streak vTT0.y wide across the view (the right
//   axis of mViewInverse) and vFalloff.x * vTT0.y long upwards by its
//   corner coordinates; oT0 the drop's texture column (set 1's first
//   coordinate) and its corner's v. VS_RAINMAP_RIPPLE: a ripple lies flat
//   on the ground point, vTT0.y / 16 wide; its coordinates shrink about the
//   centre as it grows with frc(fTime.x * vTT0.x), fading out in oD0.a.
// - VS_SHADOWCAST: the receiver's world position through mShadow (the
//   caster's light view-projection into the caster's own rectangle of the
//   shadow texture, 0..1 across it), moved by vTT1.x (the shadow offset) in
//   depth, in oT0 for a projected read; the world position itself in oT1
//   for the shadow's falloff with distance.
// - VS_SHADOWD: oT0 = (clip z, clip w), the depth.
//@keys vs_2_0VS_RAINMAP vs_2_0VS_RAINMAP_DROP vs_2_0VS_RAINMAP_RIPPLE vs_2_0VS_SHADOWD vs_2_0VS_SHADOWCAST
//@keys vs_2_0VS_OPSC vs_2_0VS_OPSC1 vs_2_0VS_OPS1 vs_2_0VS_OPS2 vs_2_0VS_OPS3

//! float4x4 mWorldViewProjection : c0
#if defined(VS_RAINMAP) || defined(VS_SHADOWCAST)
//! float4x4 mWorld : c4
#endif
#ifdef VS_SHADOWCAST
//! float4x4 mShadow : c8
#endif
#if defined(VS_OPS1) || defined(VS_OPS2) || defined(VS_OPS3) || defined(VS_OPSC1) || defined(VS_RAINMAP) \
    || defined(VS_RAINMAP_DROP) || defined(VS_RAINMAP_RIPPLE)
//! float4 vTT0 : c12
#endif
#if defined(VS_OPS2) || defined(VS_OPS3) || defined(VS_SHADOWCAST)
//! float4 vTT1 : c13
#endif
#ifdef VS_OPS3
//! float4 vTT2 : c14
#endif
#if defined(VS_OPSC) || defined(VS_OPSC1)
//! float4 vColorAmbient : c15
#endif
#if defined(VS_RAINMAP_DROP) || defined(VS_RAINMAP_RIPPLE)
//! float4 fTime : c16
#endif
#ifdef VS_RAINMAP_DROP
//! float4 vFalloff : c17
//! float4x4 mViewInverse : c22
#endif

vs_2_0
def c20, 0, 1, 0.5, 1000
def c21, 0.37, 0.0625, 0, 0
dcl_position v0
#if defined(VS_OPSC) || defined(VS_OPSC1)
dcl_color v1
#endif
#ifdef VS_RAINMAP_DROP
dcl_normal v1
dcl_texcoord1 v3
#endif
dcl_texcoord0 v2

m4x4 r0, v0, c0
#ifdef VS_RAINMAP_DROP
rcp r1.w, v3.y
mad r1.x, c16.x, c12.x, v1.x
mul r1.x, r1.x, r1.w
frc r1.x, r1.x
add r1.x, c20.y, -r1.x
mul r1.x, r1.x, v3.y
mov r2, v0
add r2.y, r2.y, r1.x
mov r3.x, c22.x
mov r3.y, c23.x
mov r3.z, c24.x
mul r1.y, v2.x, c12.y
mad r2.xyz, r3.xyz, r1.y, r2.xyz
mul r1.z, c17.x, c12.y
mad r2.y, v2.y, r1.z, r2.y
m4x4 r0, r2, c0
#endif
#ifdef VS_RAINMAP_RIPPLE
mul r1.z, c12.y, c21.y
mov r2, v0
mad r2.x, v2.x, r1.z, r2.x
add r1.w, v2.y, -c20.z
mad r2.z, r1.w, r1.z, r2.z
m4x4 r0, r2, c0
#endif
mov oPos, r0

#if defined(VS_OPS1) || defined(VS_OPS2) || defined(VS_OPS3) || defined(VS_OPSC1)
mad oT0.xy, v2, c12, c12.zwzw
#endif
#if defined(VS_OPS2) || defined(VS_OPS3)
mad oT1.xy, v2, c13, c13.zwzw
#endif
#ifdef VS_OPS3
mad oT2.xy, v2, c14, c14.zwzw
#endif
#if defined(VS_OPSC) || defined(VS_OPSC1)
mul oD0, v1, c15
#endif

#ifdef VS_RAINMAP
dp4 r1.y, v0, c5
add r1.x, r1.y, -c12.y
mul oT0.x, r1.x, c20.w
#endif
#ifdef VS_RAINMAP_DROP
mov oT0.x, v3.x
mov oT0.y, v2.y
mov oD0, c20.y
#endif
#ifdef VS_RAINMAP_RIPPLE
mul r1.x, c16.x, c12.x
frc r1.x, r1.x
max r1.y, r1.x, c20.z
rcp r1.y, r1.y
add r2.xy, v2, -c20.z
mad oT0.xy, r2, r1.y, c20.z
add oD0, c20.y, -r1.x
#endif

#ifdef VS_SHADOWCAST
m4x4 r1, v0, c4
m4x4 r2, r1, c8
mad r2.z, -c13.x, r2.w, r2.z
mov oT0, r2
mov oT1.xyz, r1
#endif
#ifdef VS_SHADOWD
mov oT0.xy, r0.zwzw
#endif
