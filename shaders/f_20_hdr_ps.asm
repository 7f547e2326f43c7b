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

#if defined(PS_HDR_blur) || defined(PS_HDR_blursmall)
add r1.xy, t0, c0
texld r1, r1, s0
mul r0, r1, c0.z
add r1.xy, t0, c1
texld r1, r1, s0
mad r0, r1, c1.z, r0
add r1.xy, t0, c2
texld r1, r1, s0
mad r0, r1, c2.z, r0
add r1.xy, t0, c3
texld r1, r1, s0
mad r0, r1, c3.z, r0
add r1.xy, t0, c4
texld r1, r1, s0
mad r0, r1, c4.z, r0
#if TAPS > 5
add r1.xy, t0, c5
texld r1, r1, s0
mad r0, r1, c5.z, r0
add r1.xy, t0, c6
texld r1, r1, s0
mad r0, r1, c6.z, r0
add r1.xy, t0, c7
texld r1, r1, s0
mad r0, r1, c7.z, r0
add r1.xy, t0, c8
texld r1, r1, s0
mad r0, r1, c8.z, r0
add r1.xy, t0, c9
texld r1, r1, s0
mad r0, r1, c9.z, r0
add r1.xy, t0, c10
texld r1, r1, s0
mad r0, r1, c10.z, r0
add r1.xy, t0, c11
texld r1, r1, s0
mad r0, r1, c11.z, r0
add r1.xy, t0, c12
texld r1, r1, s0
mad r0, r1, c12.z, r0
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

#ifdef PS_HDR_PoissonDOF
texld r0, t0, s0
mad r1.x, r0.w, c22.x, c22.y
abs r1.x, r1.x
mul r1.y, r1.x, c22.z
mov r2, c20.x
// each tap: r3 high, r4 low, r5.x b, r5.y weight; r2 the sums
mad r6.xy, c0, r1.x, t0
mad r7.xy, c8, r1.y, t0
texld r3, r6, s0
texld r4, r7, s1
mad r5.x, r3.w, c20.w, -c20.y
abs r5.x, r5.x
lrp r4.rgb, r5.x, r4, r3
add r5.z, r3.w, -r0.w
cmp r5.y, r5.z, c20.y, r5.x
mad r2.rgb, r4, r5.y, r2
add r2.w, r2.w, r5.y
mad r6.xy, c1, r1.x, t0
mad r7.xy, c9, r1.y, t0
texld r3, r6, s0
texld r4, r7, s1
mad r5.x, r3.w, c20.w, -c20.y
abs r5.x, r5.x
lrp r4.rgb, r5.x, r4, r3
add r5.z, r3.w, -r0.w
cmp r5.y, r5.z, c20.y, r5.x
mad r2.rgb, r4, r5.y, r2
add r2.w, r2.w, r5.y
mad r6.xy, c2, r1.x, t0
mad r7.xy, c10, r1.y, t0
texld r3, r6, s0
texld r4, r7, s1
mad r5.x, r3.w, c20.w, -c20.y
abs r5.x, r5.x
lrp r4.rgb, r5.x, r4, r3
add r5.z, r3.w, -r0.w
cmp r5.y, r5.z, c20.y, r5.x
mad r2.rgb, r4, r5.y, r2
add r2.w, r2.w, r5.y
mad r6.xy, c3, r1.x, t0
mad r7.xy, c11, r1.y, t0
texld r3, r6, s0
texld r4, r7, s1
mad r5.x, r3.w, c20.w, -c20.y
abs r5.x, r5.x
lrp r4.rgb, r5.x, r4, r3
add r5.z, r3.w, -r0.w
cmp r5.y, r5.z, c20.y, r5.x
mad r2.rgb, r4, r5.y, r2
add r2.w, r2.w, r5.y
mad r6.xy, c4, r1.x, t0
mad r7.xy, c12, r1.y, t0
texld r3, r6, s0
texld r4, r7, s1
mad r5.x, r3.w, c20.w, -c20.y
abs r5.x, r5.x
lrp r4.rgb, r5.x, r4, r3
add r5.z, r3.w, -r0.w
cmp r5.y, r5.z, c20.y, r5.x
mad r2.rgb, r4, r5.y, r2
add r2.w, r2.w, r5.y
mad r6.xy, c5, r1.x, t0
mad r7.xy, c13, r1.y, t0
texld r3, r6, s0
texld r4, r7, s1
mad r5.x, r3.w, c20.w, -c20.y
abs r5.x, r5.x
lrp r4.rgb, r5.x, r4, r3
add r5.z, r3.w, -r0.w
cmp r5.y, r5.z, c20.y, r5.x
mad r2.rgb, r4, r5.y, r2
add r2.w, r2.w, r5.y
mad r6.xy, c6, r1.x, t0
mad r7.xy, c14, r1.y, t0
texld r3, r6, s0
texld r4, r7, s1
mad r5.x, r3.w, c20.w, -c20.y
abs r5.x, r5.x
lrp r4.rgb, r5.x, r4, r3
add r5.z, r3.w, -r0.w
cmp r5.y, r5.z, c20.y, r5.x
mad r2.rgb, r4, r5.y, r2
add r2.w, r2.w, r5.y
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
