// Model surfaces, pixel program, one per flag combination of the dynamic set
// (TERRAIN, ENVMAP, LIGHT, LMASK, AMBIENT, SPECULAR, NORMALMAP, PARALLAX,
// LMODE, DEPTH). Reads what f_20_dynamic_vs writes.
//
// base = sDiffuseMap at the coordinates, moved by parallax (PARALLAX: the
// red of sHeightMap * 0.04 - 0.02 along the tangent-space eye), blended
// with the terrain layer sTerrainMap at the lightmap coordinates by the
// vertex colour's alpha (TERRAIN 1) or by that alpha sharpened with the
// height in sTerrainHeightMap (TERRAIN 2).
// colour = ambient + light + specular + environment, alpha = base alpha *
// vColorAmbient.a (the material's diffuse alpha):
// - ambient: base * vColorAmbient (BASE), times sLightMap at the lightmap
//   coordinates (TILE), twice that (LM, lightmaps are stored at half);
// - light: base * vColorLightDiffuse * saturate(N.L) * attenuation * mask;
//   N from the compressed normal map (x in alpha, y in green, z rebuilt) or
//   the interpolated normal (straight up in tangent space when only
//   parallax mapped); attenuation 1 - |d|^2 (LMODE 1) or
//   sLightAttenuationMap at d.xy times 1 - d.z^2 (LMODE 2); the mask is the
//   red of sLightMaskMap at the lightmap coordinates (LMASK);
// - specular: pow(saturate(N.H), vLightGloss.x) * vColorLightSpecular *
//   vColorSpecular * attenuation * mask, times sSpecularMap (SPECULAR 2);
//   without a light the eye is the light and the lightmap its colour;
// - environment: sCubeMap along the environment vector * vColorEnvironment,
//   times the alpha of sSpecularMap for the masked kinds (ENVMAP 2, 4).
// DEPTH writes no colour but the depth of field in alpha: 0.5 at the focus
// plane, towards 0 before it and 1 behind it, with vTT0 = (1 / (focus -
// near), focus, 1 / (far - focus), -); with AMBIENT the pixels whose base
// alpha is below vTT1.x are dropped.
//
// Features, least visible first, dropped while a program is over ps_2_0:
//@features NORMALIZE_HALFWAY NORMALIZE_EYE NORMALIZE_LIGHT

#define NEED_UV1 (AMBIENT == 2 || AMBIENT == 3 || LMASK || TERRAIN)
#define NEED_NORMAL (LIGHT || SPECULAR)
#define NEED_EYE (SPECULAR || PARALLAX)

//! float4 vColorAmbient : c0
#if LIGHT
//! float4 vColorLightDiffuse : c1
#endif
#if LIGHT && SPECULAR
//! float4 vColorLightSpecular : c2
#endif
#if SPECULAR
//! float4 vColorSpecular : c3
//! float4 vLightGloss : c5
#endif
#if ENVMAP
//! float4 vColorEnvironment : c4
#endif
#if DEPTH
//! float4 vTT0 : c6
//! float4 vTT1 : c7
#endif
//! sampler2D sDiffuseMap : s0
#if AMBIENT == 2 || AMBIENT == 3
//! sampler2D sLightMap : s1
#endif
#if NORMALMAP && NEED_NORMAL
//! sampler2D sNormalMap : s2
#endif
#if PARALLAX
//! sampler2D sHeightMap : s3
#endif
#if ENVMAP
//! samplerCUBE sCubeMap : s4
#endif
#if SPECULAR == 2 || ENVMAP == 2 || ENVMAP == 4
//! sampler2D sSpecularMap : s5
#endif
#if TERRAIN
//! sampler2D sTerrainMap : s6
#endif
#if TERRAIN == 2
//! sampler2D sTerrainHeightMap : s8
#endif
#if LMASK
//! sampler2D sLightMaskMap : s10
#endif
#if LMODE == 2
//! sampler2D sLightAttenuationMap : s11
#endif

ps_2_0
def c8, 0, 1, 0.5, 2
def c9, 0.04, -0.02, 4, -3.5
dcl t0
#if LIGHT
dcl t1.xyz
#endif
#if NEED_EYE || ENVMAP
dcl t2.xyz
#endif
#if NEED_NORMAL && !NORMALMAP && !PARALLAX
dcl t3.xyz
#endif
#if LMODE
dcl t4.xyz
#endif
#if ENVMAP
dcl t5.xyz
#endif
#if DEPTH
dcl t6.x
#endif
#if TERRAIN
dcl v0
#endif
dcl_2d s0
#if AMBIENT == 2 || AMBIENT == 3
dcl_2d s1
#endif
#if NORMALMAP && NEED_NORMAL
dcl_2d s2
#endif
#if PARALLAX
dcl_2d s3
#endif
#if ENVMAP
dcl_cube s4
#endif
#if SPECULAR == 2 || ENVMAP == 2 || ENVMAP == 4
dcl_2d s5
#endif
#if TERRAIN
dcl_2d s6
#endif
#if TERRAIN == 2
dcl_2d s8
#endif
#if LMASK
dcl_2d s10
#endif
#if LMODE == 2
dcl_2d s11
#endif

// r9 the eye, r11.xy the coordinates, r10.xy the lightmap coordinates
#if NEED_EYE
#if NORMALIZE_EYE
nrm r9.xyz, t2
#else
mov r9.xyz, t2
#endif
#endif
#if NEED_UV1
mov r10.xy, t0.zwzw
#endif
#if PARALLAX
texld r4, t0, s3
mad r4.x, r4.x, c9.x, c9.y
mad r11.xy, r9, r4.x, t0
#define UV r11
#else
#define UV t0
#endif

// r0 base
texld r0, UV, s0
#if TERRAIN
texld r1, r10, s6
#if TERRAIN == 2
texld r2, r10, s8
add r2.x, r2.x, v0.w
mad_sat r2.x, r2.x, c9.z, c9.w
lrp r0, r2.x, r1, r0
#else
lrp r0, v0.w, r1, r0
#endif
#endif

// r7 the colour
#if AMBIENT == 1
mul r7.rgb, r0, c0
#elif AMBIENT == 2 || AMBIENT == 3
texld r1, r10, s1
mul r7.rgb, r0, r1
mul r7.rgb, r7, c0
#if AMBIENT == 3
add r7.rgb, r7, r7
#endif
#else
mov r7.rgb, c8.x
#endif

#if NEED_NORMAL
// r5 the normal, r3 the light, r6.y attenuation and mask
#if NORMALMAP
texld r4, UV, s2
mad r5.x, r4.w, c8.w, -c8.y
mad r5.y, r4.y, c8.w, -c8.y
dp2add r5.z, r5, -r5, c8.y
rsq r5.z, r5.z
rcp r5.z, r5.z
#elif PARALLAX
mov r5.xyz, c8.xxy
#else
nrm r5.xyz, t3
#endif
#if LIGHT
#if NORMALIZE_LIGHT
nrm r3.xyz, t1
#else
mov r3.xyz, t1
#endif
#else
mov r3.xyz, r9
#endif
mov r6.y, c8.y
#if LMODE == 1
dp3 r6.y, t4, t4
add_sat r6.y, c8.y, -r6.y
#elif LMODE == 2
mad r4.xy, t4, c8.z, c8.z
texld r4, r4, s11
mul r6.y, t4.z, t4.z
add_sat r6.y, c8.y, -r6.y
mul r6.y, r6.y, r4.x
#endif
#if LMASK
texld r4, r10, s10
mul r6.y, r6.y, r4.x
#endif
#if LIGHT
dp3_sat r6.x, r5, r3
mul r8.rgb, r0, c1
mul r6.x, r6.x, r6.y
mad r7.rgb, r8, r6.x, r7
#endif
#if SPECULAR
add r8.xyz, r9, r3
#if NORMALIZE_HALFWAY
nrm r4.xyz, r8
dp3_sat r8.x, r5, r4
#else
dp3_sat r8.x, r5, r8
#endif
pow r8.x, r8.x, c5.x
mul r8.x, r8.x, r6.y
#if LIGHT
mul r4.rgb, c2, c3
#else
mul r4.rgb, r1, c3
#endif
#if SPECULAR == 2
texld r2, UV, s5
mul r4.rgb, r4, r2
#endif
mad r7.rgb, r4, r8.x, r7
#endif
#endif

#if ENVMAP
texld r2, t5, s4
mul r2.rgb, r2, c4
#if ENVMAP == 2 || ENVMAP == 4
texld r4, UV, s5
mul r2.rgb, r2, r4.w
#endif
add r7.rgb, r7, r2
#endif

#if DEPTH
#if AMBIENT
add r4, r0.w, -c7.x
texkill r4
#endif
add r4.x, t6.x, -c6.y
mul r4.y, r4.x, c6.x
mul r4.z, r4.x, c6.z
cmp r4.x, r4.x, r4.z, r4.y
max r4.x, r4.x, -c8.y
min r4.x, r4.x, c8.y
mov r7.rgb, c8.x
mad r7.a, r4.x, c8.z, c8.z
#else
mul r7.a, r0.w, c0.w
#endif
mov oC0, r7
