// The post-processing passes' pixel programs, each selected by its name; uv
// is the interpolated coordinate, sample(s, c) a read of sampler s at c.
// - PS_HDR_blur: the sum over the GaussianFilterLength entries (x offset,
//   y offset, weight) of GaussianFilter of sample(sDiffuseMap, uv + offset) *
//   weight, all four channels; PS_HDR_blursmall the same over the
//   GaussianFilterSmallLength entries of GaussianFilterSmall.
// - PS_HDR_bright: c = sample(sDiffuseMap, uv); p = dot(c.rgb, c.rgb);
//   f = max(p - vTT0.x, 0); f = f / (vTT0.y + f); rgb = c.rgb * f * vTT0.z,
//   alpha c.a. PS_HDR_bright2 the same with p the luminance of c.
// - PS_HDR_PoissonDOF: c = sample(sDiffuseMap, uv), d = c.a,
//   r = |d * 10 - 5|, rLow = r * 0.4; for each of the NUM_DOF_TAPS taps:
//   high = sample(sDiffuseMap, uv + DOF_filterTaps[t] * r), low =
//   sample(sLightMap, uv + DOF_filterTapsLow[t] * rLow), b = |high.a * 2 - 1|,
//   tap = lerp(high.rgb, low.rgb, b), weight 1 when high.a >= d, else b;
//   the output is the weighted mean of the taps, alpha the weights' sum
//   divided by itself (1). PS_HDR_PoissonDOF_Debug: (a, a, a, 1) with
//   a = sample(sDiffuseMap, uv).a.
// - PS_HDR_downsample: the mean of four reads of sDiffuseMap at uv +-
//   vTT0.xy / 2 (vTT0.xy one source texel).
// - PS_HDR_downluminance: that mean's luminance as grey, alpha 1;
//   PS_HDR_luminance: the luminance of one read, as grey, alpha 1.
// - PS_HDR_tonemap: c * k / (1 + c * k), k = HDR_ExposureLevel.x, alpha kept.
// - PS_HDR_bloom: sample(sDiffuseMap) + sample(sLightMap) * HDR_Kd.x.
// - PS_HDR_hdr: sample(sDiffuseMap) * HDR_PixelWeight1 + sample(sLightMap) *
//   HDR_PixelWeight2.
// The ps_2_a keys hold ps_2_x code where the taps need the room.
//@keys ps_2_aPS_HDR_downsample ps_2_aPS_HDR_blur ps_2_aPS_HDR_blursmall ps_2_aPS_HDR_tonemap
//@keys ps_2_aPS_HDR_bright ps_2_aPS_HDR_bright2 ps_2_aPS_HDR_PoissonDOF ps_2_aPS_HDR_PoissonDOF_Debug
//@keys ps_2_aPS_HDR_bloom ps_2_aPS_HDR_hdr ps_2_aPS_HDR_downluminance ps_2_0PS_HDR_luminance

#ifdef PS_HDR_blur
#define TAPS GaussianFilterLength
//! float4 GaussianFilter[GaussianFilterLength] : c0
#endif
#ifdef PS_HDR_blursmall
#define TAPS GaussianFilterSmallLength
//! float4 GaussianFilterSmall[GaussianFilterSmallLength] : c0
#endif
#if defined(PS_HDR_bright) || defined(PS_HDR_bright2) || defined(PS_HDR_downsample) \
    || defined(PS_HDR_downluminance)
//! float4 vTT0 : c0
#endif
#ifdef PS_HDR_PoissonDOF
//! float2 DOF_filterTaps[NUM_DOF_TAPS] : c0
//! float2 DOF_filterTapsLow[NUM_DOF_TAPS] : c8
#endif
#ifdef PS_HDR_tonemap
//! float4 HDR_ExposureLevel : c0
#endif
#ifdef PS_HDR_bloom
//! float4 HDR_Kd : c0
#endif
#ifdef PS_HDR_hdr
//! float4 HDR_PixelWeight1 : c0
//! float4 HDR_PixelWeight2 : c1
#endif
//! sampler2D sDiffuseMap : s0
#if defined(PS_HDR_PoissonDOF) || defined(PS_HDR_bloom) || defined(PS_HDR_hdr)
//! sampler2D sLightMap : s1
#endif

#ifdef PS_HDR_PoissonDOF
ps_2_x
#else
ps_2_0
#endif
def c20, 0, 1, 0.5, 2
def c21, 0.299, 0.587, 0.114, 0.25
def c22, 10, -5, 0.4, 0
dcl t0.xy
dcl_2d s0
#if defined(PS_HDR_PoissonDOF) || defined(PS_HDR_bloom) || defined(PS_HDR_hdr)
dcl_2d s1
#endif

// One further tap of the blur: the texel at offset `tap`.xy weighted by `tap`.z.
#define BLUR_TAP(tap) add r1.xy, t0, tap \
    texld r1, r1, s0 \
    mad r0, r1, tap.z, r0
#if defined(PS_HDR_blur) || defined(PS_HDR_blursmall)
add r1.xy, t0, c0
texld r1, r1, s0
mul r0, r1, c0.z
BLUR_TAP(c1)
BLUR_TAP(c2)
BLUR_TAP(c3)
BLUR_TAP(c4)
#if TAPS > 5
BLUR_TAP(c5)
BLUR_TAP(c6)
BLUR_TAP(c7)
BLUR_TAP(c8)
BLUR_TAP(c9)
BLUR_TAP(c10)
BLUR_TAP(c11)
BLUR_TAP(c12)
#endif
mov oC0, r0
#endif

#if defined(PS_HDR_bright) || defined(PS_HDR_bright2)
texld r0, t0, s0
#ifdef PS_HDR_bright
dp3 r1.x, r0, r0
#else
dp3 r1.x, r0, c21
#endif
add r1.x, r1.x, -c0.x
max r1.x, r1.x, c20.x
add r1.y, r1.x, c0.y
rcp r1.y, r1.y
mul r1.x, r1.x, r1.y
mul r1.x, r1.x, c0.z
mul r0.rgb, r0, r1.x
mov oC0, r0
#endif

// One tap of the depth of field at the offsets `near` (high resolution) and
// `far` (low): r3 high, r4 low, r5.x b, r5.y weight; r2 the sums.
#define DOF_TAP(near, far) mad r6.xy, near, r1.x, t0 \
    mad r7.xy, far, r1.y, t0 \
    texld r3, r6, s0 \
    texld r4, r7, s1 \
    mad r5.x, r3.w, c20.w, -c20.y \
    abs r5.x, r5.x \
    lrp r4.rgb, r5.x, r4, r3 \
    add r5.z, r3.w, -r0.w \
    cmp r5.y, r5.z, c20.y, r5.x \
    mad r2.rgb, r4, r5.y, r2 \
    add r2.w, r2.w, r5.y
#ifdef PS_HDR_PoissonDOF
texld r0, t0, s0
mad r1.x, r0.w, c22.x, c22.y
abs r1.x, r1.x
mul r1.y, r1.x, c22.z
mov r2, c20.x
DOF_TAP(c0, c8)
DOF_TAP(c1, c9)
DOF_TAP(c2, c10)
DOF_TAP(c3, c11)
DOF_TAP(c4, c12)
DOF_TAP(c5, c13)
DOF_TAP(c6, c14)
rcp r2.w, r2.w
mul r2.rgb, r2, r2.w
mov r2.a, c20.y
mov oC0, r2
#endif

#ifdef PS_HDR_PoissonDOF_Debug
texld r0, t0, s0
mov r1.rgb, r0.w
mov r1.a, c20.y
mov oC0, r1
#endif

#if defined(PS_HDR_downsample) || defined(PS_HDR_downluminance)
mul r5.xy, c0, c20.z
add r1.xy, t0, r5
add r2.xy, t0, -r5
mov r3.x, r1.x
mov r3.y, r2.y
mov r4.x, r2.x
mov r4.y, r1.y
texld r1, r1, s0
texld r2, r2, s0
texld r3, r3, s0
texld r4, r4, s0
add r0, r1, r2
add r0, r0, r3
add r0, r0, r4
mul r0, r0, c21.w
#ifdef PS_HDR_downluminance
dp3 r0.rgb, r0, c21
mov r0.a, c20.y
#endif
mov oC0, r0
#endif

#ifdef PS_HDR_luminance
texld r0, t0, s0
dp3 r0.rgb, r0, c21
mov r0.a, c20.y
mov oC0, r0
#endif

#ifdef PS_HDR_tonemap
texld r0, t0, s0
mul r1.rgb, r0, c0.x
add r2.rgb, r1, c20.y
rcp r3.r, r2.r
rcp r3.g, r2.g
rcp r3.b, r2.b
mul r0.rgb, r1, r3
mov oC0, r0
#endif

#ifdef PS_HDR_bloom
texld r0, t0, s0
texld r1, t0, s1
mad r0, r1, c0.x, r0
mov oC0, r0
#endif

#ifdef PS_HDR_hdr
texld r0, t0, s0
texld r1, t0, s1
mul r0, r0, c0
mad r0, r1, c1, r0
mov oC0, r0
#endif
