// The fixed pixel programs of the sky layers, the rain, the shadows, the
// flat passes and the 2D layer's picture effects, each selected by its name.
// t1, t2, t3 are reads at the layers' coordinates of the vertex programs.
// - PS_OPS_RGB1: t1 * vColorAmbient; PS_OPS_A1: t1.alpha * vColorAmbient;
//   PS_OPS_RGB1_ADD_A2: t1 * vColorAmbient + t2.alpha * vColorDiffuse;
//   PS_OPS_RGB1_LERP_RGB2: lerp(t1 * vColorAmbient, t2 * vColorDiffuse,
//   t2.alpha); PS_OPS_A1_LERP_RGB2: lerp(t1.alpha * vColorAmbient, t2 *
//   vColorDiffuse, t2.alpha); PS_OPS_RGB1_ADD_A2_LERP_RGB3: lerp(t1 *
//   vColorAmbient + t2.alpha * vColorDiffuse, t3 * vColorSpecular, t3.alpha).
//   20 and 21 read t1 from sDiffuseMap; 22-24 t1 from sDiffuseMap and t2
//   from sLightMap; 25 t1 and t2 from sDiffuseMap and t3 from sLightMap.
// - PS_OPS_C: vColorAmbient; PS_OPS_CRGB: its colour with sDiffuseMap's
//   alpha times its alpha.
// - PS_RAINMAP: the height v in thousandths (at least 1, so that a surface
//   is never black) in base 255: red v / 65025, green (v / 255) mod 255,
//   blue v mod 255, as bytes; alpha 1. It reads no constant: vColorMain is
//   declared so that it has a constant table like every program.
// - PS_RAINMAP_RENDER: sDiffuseMap * vColorMain, alpha by the vertex fade.
// - PS_SHADOWCAST: the shadow colour vColorAmbient with alpha
//   saturate(shadow texture's alpha * vTT1.x), the caster's strength; the
//   shadow targets are alpha-only, so alpha is all they hold. t0 holds the
//   receiver's place in the caster's own rectangle (0..1 inside it); vTT0
//   carries it into the shadow texture (x * vTT0.x + vTT0.z, y * vTT0.y +
//   vTT0.w), and a place outside the rectangle casts nothing, so that a
//   neighbour's shadow never bleeds in. The shadow fades with the
//   receiver's distance behind the light's origin vObjectSpaceLightPos
//   along vLightDirection: alpha times saturate(1 - distance^vTT1.y *
//   vTT1.z), vTT1.z being 1 / (offset + the caster's depth)^power.
// - PS_SHADOWD: the depth clip z / w as grey, alpha vColorAmbient.a.
// - PS_PP_BLACKWHITE, PS_PP_SEPIA: the 2D item's picture as its plain
//   draw shows it (sDiffuseMap times twice the vertex colour, alpha times
//   the vertex alpha) mixed with its luminance grey (0.299, 0.587, 0.114)
//   or with sepia (the grey times (1.07, 0.74, 0.43)) by vTT0.x; the _MASK
//   kinds multiply alpha by the alpha of the mask in sLightMap, read at the
//   mask's own coordinates (set 1).
//@keys ps_2_0PS_RAINMAP ps_2_0PS_RAINMAP_RENDER ps_2_0PS_SHADOWCAST ps_2_0PS_SHADOWD ps_2_0PS_OPS_C
//@keys ps_2_0PS_OPS_CRGB ps_2_0PS_OPS_RGB1 ps_2_0PS_OPS_A1 ps_2_0PS_OPS_RGB1_ADD_A2 ps_2_0PS_OPS_RGB1_LERP_RGB2
//@keys ps_2_0PS_OPS_A1_LERP_RGB2 ps_2_0PS_OPS_RGB1_ADD_A2_LERP_RGB3 ps_2_0PS_PP_BLACKWHITE ps_2_0PS_PP_SEPIA
//@keys ps_2_0PS_PP_BLACKWHITE_MASK ps_2_0PS_PP_SEPIA_MASK

#define PICTURE 0
#define MASKED 0
#define SEPIA 0
#ifdef PS_PP_BLACKWHITE
#undef PICTURE
#define PICTURE 1
#endif
#ifdef PS_PP_SEPIA
#undef PICTURE
#define PICTURE 1
#undef SEPIA
#define SEPIA 1
#endif
#ifdef PS_PP_BLACKWHITE_MASK
#undef PICTURE
#define PICTURE 1
#undef MASKED
#define MASKED 1
#endif
#ifdef PS_PP_SEPIA_MASK
#undef PICTURE
#define PICTURE 1
#undef MASKED
#define MASKED 1
#undef SEPIA
#define SEPIA 1
#endif
#if defined(PS_OPS_RGB1) || defined(PS_OPS_A1) || defined(PS_OPS_RGB1_ADD_A2) || defined(PS_OPS_RGB1_LERP_RGB2) \
    || defined(PS_OPS_A1_LERP_RGB2) || defined(PS_OPS_RGB1_ADD_A2_LERP_RGB3) || defined(PS_OPS_C) \
    || defined(PS_OPS_CRGB) || defined(PS_SHADOWCAST) || defined(PS_SHADOWD)
//! float4 vColorAmbient : c0
#endif
#if defined(PS_OPS_RGB1_ADD_A2) || defined(PS_OPS_RGB1_LERP_RGB2) || defined(PS_OPS_A1_LERP_RGB2) \
    || defined(PS_OPS_RGB1_ADD_A2_LERP_RGB3)
//! float4 vColorDiffuse : c1
#endif
#ifdef PS_OPS_RGB1_ADD_A2_LERP_RGB3
//! float4 vColorSpecular : c2
#endif
#if defined(PS_RAINMAP) || defined(PS_RAINMAP_RENDER)
//! float4 vColorMain : c3
#endif
#if PICTURE || defined(PS_SHADOWCAST)
//! float4 vTT0 : c4
#endif
#ifdef PS_SHADOWCAST
//! float4 vTT1 : c5
//! float3 vLightDirection : c6
//! float3 vObjectSpaceLightPos : c7
#endif
#if !defined(PS_OPS_C) && !defined(PS_RAINMAP) && !defined(PS_SHADOWD)
//! sampler2D sDiffuseMap : s0
#endif
#if defined(PS_OPS_RGB1_ADD_A2) || defined(PS_OPS_RGB1_LERP_RGB2) || defined(PS_OPS_A1_LERP_RGB2) \
    || defined(PS_OPS_RGB1_ADD_A2_LERP_RGB3) || MASKED
//! sampler2D sLightMap : s1
#endif

ps_2_0
def c20, 0, 1, 0.5, 255
def c21, 0.299, 0.587, 0.114, 0.0039215689
def c22, 1.53787e-005, 16581374, 1.07, 0.74
def c23, 0.43, 0, 0, 0

#if defined(PS_OPS_RGB1) || defined(PS_OPS_A1)
dcl t0.xy
dcl_2d s0
texld r1, t0, s0
#ifdef PS_OPS_A1
mul r0, r1.w, c0
#else
mul r0, r1, c0
#endif
mov oC0, r0
#endif

#if defined(PS_OPS_RGB1_ADD_A2) || defined(PS_OPS_RGB1_LERP_RGB2) || defined(PS_OPS_A1_LERP_RGB2)
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r1, t0, s0
texld r2, t1, s1
#ifdef PS_OPS_A1_LERP_RGB2
mul r0, r1.w, c0
#else
mul r0, r1, c0
#endif
#ifdef PS_OPS_RGB1_ADD_A2
mad r0, r2.w, c1, r0
#else
mul r3, r2, c1
lrp r0, r2.w, r3, r0
#endif
mov oC0, r0
#endif

#ifdef PS_OPS_RGB1_ADD_A2_LERP_RGB3
dcl t0.xy
dcl t1.xy
dcl t2.xy
dcl_2d s0
dcl_2d s1
texld r1, t0, s0
texld r2, t1, s0
texld r3, t2, s1
mul r0, r1, c0
mad r0, r2.w, c1, r0
mul r4, r3, c2
lrp r0, r3.w, r4, r0
mov oC0, r0
#endif

#ifdef PS_OPS_C
mov oC0, c0
#endif

#ifdef PS_OPS_CRGB
dcl t0.xy
dcl_2d s0
texld r1, t0, s0
mov r0.rgb, c0
mul r0.a, r1.w, c0.w
mov oC0, r0
#endif

#ifdef PS_RAINMAP
dcl t0.x
mov r0.x, t0.x
frc r1.x, r0.x
add r0.x, r0.x, -r1.x
max r0.x, r0.x, c20.y
min r0.x, r0.x, c22.y
// red: floor(v / 65025)
mul r1.x, r0.x, c22.x
frc r2.x, r1.x
add r1.x, r1.x, -r2.x
// floor(v / 255), then green and blue
mul r1.y, r0.x, c21.w
frc r2.y, r1.y
add r1.y, r1.y, -r2.y
mad r3.y, -r1.x, c20.w, r1.y
mad r3.z, -r1.y, c20.w, r0.x
mov r3.x, r1.x
mul r3.xyz, r3, c21.w
mov r3.w, c20.y
mov oC0, r3
#endif

#ifdef PS_RAINMAP_RENDER
dcl t0.xy
dcl v0
dcl_2d s0
texld r1, t0, s0
mul r0, r1, c3
mul r0.a, r0.a, v0.a
mov oC0, r0
#endif

#ifdef PS_SHADOWCAST
dcl t0
dcl t1.xyz
dcl_2d s0
rcp r2.w, t0.w
mul r2.xy, t0, r2.w
mov_sat r3.xy, r2
add r4.xy, r2, -r3
mul r4.xy, r4, r4
add r4.x, r4.x, r4.y
cmp r4.x, -r4.x, c20.y, c20.x
mad r3.xy, r3, c4, c4.zwzw
texld r1, r3, s0
mul_sat r0.a, r1.w, c5.x
add r5.xyz, t1, -c7
dp3 r5.x, r5, c6
max r5.x, r5.x, c20.x
pow r5.x, r5.x, c5.y
mad_sat r5.x, -r5.x, c5.z, c20.y
mul r0.a, r0.a, r5.x
mul r0.a, r0.a, r4.x
mov r0.rgb, c0
mov oC0, r0
#endif

#ifdef PS_SHADOWD
dcl t0.xy
rcp r1.x, t0.y
mul r0.rgb, t0.x, r1.x
mov r0.a, c0.a
mov oC0, r0
#endif

#if PICTURE
dcl t0.xy
dcl v0
dcl_2d s0
#if MASKED
dcl t1.xy
dcl_2d s1
#endif
texld r1, t0, s0
mul r1, r1, v0
add r1.rgb, r1, r1
dp3 r2.x, r1, c21
mov r2.yz, r2.x
#if SEPIA
mul r2.xy, r2.xyyy, c22.zwww
mul r2.z, r2.z, c23.x
min r2.xyz, r2, c20.y
#endif
lrp r0.rgb, c4.x, r2, r1
mov r0.a, r1.a
#if MASKED
texld r3, t1, s1
mul r0.a, r0.a, r3.a
#endif
mov oC0, r0
#endif
