// Normal-mapped water surfaces, pixel program, one per flag combination of
// the water-normal set
// (WATER, AMBIENT, LIGHT, SPECULAR, LMODE). Reads what f_20_water_normal_vs writes.
//
// w = the mean of the two scrolling layers of the wave map (sLightMap).
// The surface normal leans by the wave map's red and green (slopes, 0.5
// flat), or, with NORMAL_MAPPED, is the mean of sNormalMap at the two layers
// in the plane's frame.
// - AMBIENT 1: the mirror (sSpecularMap, projected, shifted by the slope)
//   * vColorEnvironment + w * vColorAmbient;
// - AMBIENT 4: the scene reflection (sCubeMap along the reflected eye,
//   bent by the slope) * vColorEnvironment + w * vColorAmbient;
// - no ambient and no light (the bare river): w * vColorAmbient;
// - a light pass: w * vColorLightDiffuse * saturate(N.L) * attenuation
//   (1 - |d|^2 with LMODE), plus pow(saturate(N.H), vLightGloss.x) *
//   vColorLightSpecular * attenuation with SPECULAR (times the wave map's
//   alpha with SPECULAR 2).
// Alpha is vColorAmbient.a, the material's diffuse alpha.
#define NORMAL_MAPPED 1

//! float4 vColorAmbient : c0
#if LIGHT
//! float4 vColorLightDiffuse : c1
#endif
#if LIGHT && SPECULAR
//! float4 vColorLightSpecular : c2
//! float4 vLightGloss : c5
#endif
#if AMBIENT
//! float4 vColorEnvironment : c4
#endif
//! sampler2D sLightMap : s1
#if NORMAL_MAPPED && (LIGHT || AMBIENT)
//! sampler2D sNormalMap : s2
#endif
#if AMBIENT == 4
//! samplerCUBE sCubeMap : s4
#endif
#if AMBIENT == 1
//! sampler2D sSpecularMap : s5
#endif

ps_2_0
def c8, 0, 1, 0.5, 2
def c9, 0.3, 0.05, 0.2, 0
dcl t0
#if LIGHT
dcl t1.xyz
dcl t2.xyz
#if !NORMAL_MAPPED
dcl t3.xyz
#endif
#endif
#if LMODE
dcl t4.xyz
#endif
#if AMBIENT
dcl t5
#endif
dcl_2d s1
#if NORMAL_MAPPED && (LIGHT || AMBIENT)
dcl_2d s2
#endif
#if AMBIENT == 4
dcl_cube s4
#endif
#if AMBIENT == 1
dcl_2d s5
#endif

mov r10.xy, t0.zwzw
texld r0, t0, s1
texld r1, r10, s1
add r0, r0, r1
mul r0, r0, c8.z

#if LIGHT || AMBIENT
// r5 the normal (object space, or the plane's frame)
#if NORMAL_MAPPED
texld r2, t0, s2
texld r3, r10, s2
add r2.xyz, r2, r3
add r5.xyz, r2, -c8.y
nrm r5.xyz, r5
#else
mad r5.xz, r0.xyyy, c8.w, -c8.y
mul r5.xz, r5, c9.x
mov r5.y, c8.y
#if LIGHT
add r5.xyz, r5, t3
#endif
nrm r5.xyz, r5
#endif
#endif

#if AMBIENT == 1
#if NORMAL_MAPPED
mul r6.xy, r5, c9.y
#else
mul r6.xy, r5.xzzz, c9.y
#endif
mad r6.xy, r6, t5.w, t5
mov r6.zw, t5
texldp r6, r6, s5
#elif AMBIENT == 4
#if NORMAL_MAPPED
mad r6.xyz, r5.xzyw, c9.z, t5
#else
mad r6.xyz, r5, c9.z, t5
#endif
texld r6, r6, s4
#endif

#if AMBIENT
mul r7.rgb, r0, c0
mad r7.rgb, r6, c4, r7
#elif LIGHT
nrm r3.xyz, t1
dp3_sat r4.x, r5, r3
#if LMODE
dp3 r4.y, t4, t4
add_sat r4.y, c8.y, -r4.y
#else
mov r4.y, c8.y
#endif
mul r7.rgb, r0, c1
mul r4.x, r4.x, r4.y
mul r7.rgb, r7, r4.x
#if SPECULAR
nrm r2.xyz, t2
add r2.xyz, r2, r3
nrm r1.xyz, r2
dp3_sat r1.x, r5, r1
pow r1.x, r1.x, c5.x
mul r1.x, r1.x, r4.y
#if SPECULAR == 2
mul r1.x, r1.x, r0.w
#endif
mad r7.rgb, c2, r1.x, r7
#endif
#else
mul r7.rgb, r0, c0
#endif
mov r7.a, c0.a
mov oC0, r7
