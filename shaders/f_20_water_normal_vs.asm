// Normal-mapped water surfaces, vertex program, one per flag combination of
// the water-normal set
// (WATER river 0, lake 1, ocean 2; BONES; AMBIENT 1 mirror reflection, 4
// scene reflection, 0 in a light pass; LIGHT; LMODE; SPECULAR; WAVE).
//
// Two layers of the wave map scroll with fTime: a river flows along
// vWaveOffset.xy, its second layer twice as fine and half again as fast; a
// lake's layers cross (vWaveOffset.xy and its reverse, swapped); an ocean's
// are a lake's at half the scale, and its surface swells by
// sin(x / 16 + fTime) * vWave1PowerFreqAmpScale.w. WAVE adds the vertex
// waves of the model surfaces (vWave1Dir, vWave1PowerFreqAmpScale). Skinned
// by mBones like them.
// Outputs: oT0 the layers' coordinates (through vTT0), oT1 light, oT2 eye,
// oT3 normal, oT4 attenuation vector (position - light) * vInvLightRadius;
// oT5 the projected position for the mirror (AMBIENT 1) or the eye
// reflected about the normal in world space (AMBIENT 4, mWorld).
// With PLANE_SPACE the vectors are given in the water plane's own frame
// (x, z, y): the frame its normal map is drawn in.
#define PLANE_SPACE 1

//! float4x4 mWorldViewProjection : c0
#if AMBIENT == 4
//! float4x4 mWorld : c4
#endif
#if LIGHT == 1 || LMODE
//! float3 vObjectSpaceLightPos : c8
#endif
#if LIGHT || AMBIENT == 4
//! float3 vObjectSpaceEyePos : c9
#endif
#if LIGHT == 2
//! float3 vLightDirection : c10
#endif
#if LMODE
//! float vInvLightRadius : c11
#endif
//! float4 vTT0 : c12
//! float4 fTime : c13
//! float4 vWaveOffset : c14
#if WAVE || WATER == 2
//! float4 vWave1Dir : c15
//! float4 vWave1PowerFreqAmpScale : c16
#endif
#if BONES
//! float4x3 mBones[MAX_BONES] : c22
#endif

vs_2_0
def c17, 0, 1, 0.5, 3
def c18, 6.2831853, 3.1415927, 0.15915494, 0.0625
def c19, -1.5500992e-006, -2.1701389e-005, 0.0026041667, 0.00026041668
def c20, -0.020833334, -0.12500000, 1.0, 0.50000000
def c21, 2, 1.5, 1.7, -1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v3
#if BONES
dcl_blendindices v6
dcl_blendweight v7
#endif

#if BONES
mul r9, v6, c17.w
mov r0, c17.x
mov r1, c17.x
mova a0.x, r9.x
dp4 r3.x, v0, c22[a0.x]
dp4 r3.y, v0, c23[a0.x]
dp4 r3.z, v0, c24[a0.x]
mad r0.xyz, r3, v7.x, r0
dp3 r3.x, v1, c22[a0.x]
dp3 r3.y, v1, c23[a0.x]
dp3 r3.z, v1, c24[a0.x]
mad r1.xyz, r3, v7.x, r1
#if BONES >= 2
mova a0.x, r9.y
dp4 r3.x, v0, c22[a0.x]
dp4 r3.y, v0, c23[a0.x]
dp4 r3.z, v0, c24[a0.x]
mad r0.xyz, r3, v7.y, r0
dp3 r3.x, v1, c22[a0.x]
dp3 r3.y, v1, c23[a0.x]
dp3 r3.z, v1, c24[a0.x]
mad r1.xyz, r3, v7.y, r1
#endif
#if BONES >= 3
mova a0.x, r9.z
dp4 r3.x, v0, c22[a0.x]
dp4 r3.y, v0, c23[a0.x]
dp4 r3.z, v0, c24[a0.x]
mad r0.xyz, r3, v7.z, r0
dp3 r3.x, v1, c22[a0.x]
dp3 r3.y, v1, c23[a0.x]
dp3 r3.z, v1, c24[a0.x]
mad r1.xyz, r3, v7.z, r1
#endif
#if BONES >= 4
mova a0.x, r9.w
dp4 r3.x, v0, c22[a0.x]
dp4 r3.y, v0, c23[a0.x]
dp4 r3.z, v0, c24[a0.x]
mad r0.xyz, r3, v7.w, r0
dp3 r3.x, v1, c22[a0.x]
dp3 r3.y, v1, c23[a0.x]
dp3 r3.z, v1, c24[a0.x]
mad r1.xyz, r3, v7.w, r1
#endif
mov r0.w, c17.y
#else
mov r0, v0
mov r1.xyz, v1
#endif
nrm r1.xyz, r1

#if WATER == 2
mad r10.x, r0.x, c18.w, c13.x
mad r10.x, r10.x, c18.z, c17.z
frc r10.x, r10.x
mad r10.x, r10.x, c18.x, -c18.y
sincos r11.y, r10.x, c19, c20
mad r0.y, r11.y, c16.w, r0.y
#endif
#if WAVE
mul r10.x, r0.x, c15.x
mad r10.x, r0.z, c15.y, r10.x
mul r10.x, r10.x, c16.y
mad r10.x, c13.x, c14.x, r10.x
mad r10.x, r10.x, c18.z, c17.z
frc r10.x, r10.x
mad r10.x, r10.x, c18.x, -c18.y
sincos r11.y, r10.x, c19, c20
mad r0.y, r11.y, c16.z, r0.y
#if WAVE == 2
mul r10.x, r0.x, c15.z
mad r10.x, r0.z, c15.w, r10.x
mul r10.x, r10.x, c16.y
mad r10.x, c13.x, c14.y, r10.x
mad r10.x, r10.x, c18.z, c17.z
frc r10.x, r10.x
mad r10.x, r10.x, c18.x, -c18.y
sincos r11.y, r10.x, c19, c20
mul r11.y, r11.y, c16.w
mad r0.y, r11.y, c16.z, r0.y
#endif
#endif

m4x4 r4, r0, c0
mov oPos, r4

// the two layers
mad r5.xy, v3, c12, c12.zwzw
mul r6.xy, c14, c13.x
#if WATER == 0
add oT0.xy, r5, r6
mul r7.xy, r5, c21.x
mad oT0.zw, r6.xyxy, c21.y, r7.xyxy
#else
#if WATER == 2
mul r5.xy, r5, c17.z
#endif
add oT0.xy, r5, r6
mul r7.xy, r5, c21.z
mad oT0.zw, r6.yxyx, c21.w, r7.xyxy
#endif

#if LIGHT == 1
add r2.xyz, c8, -r0
#elif LIGHT == 2
mov r2.xyz, -c10
#endif
#if LIGHT || AMBIENT == 4
add r3.xyz, c9, -r0
#endif
#if PLANE_SPACE
#if LIGHT
mov oT1.xyz, r2.xzyw
mov oT2.xyz, r3.xzyw
#endif
#else
#if LIGHT
mov oT1.xyz, r2
mov oT2.xyz, r3
mov oT3.xyz, r1
#endif
#endif
#if LMODE
add r7.xyz, r0, -c8
mul oT4.xyz, r7, c11.x
#endif

#if AMBIENT == 1
mul r7.xy, r4.xyxy, c17.z
mad oT5.x, r4.w, c17.z, r7.x
mad oT5.y, r4.w, c17.z, -r7.y
mov oT5.zw, r4.zwzw
#elif AMBIENT == 4
nrm r7.xyz, r3
dp3 r8.w, r1, r7
add r8.w, r8.w, r8.w
mad r8.xyz, r1, r8.w, -r7
m3x3 oT5.xyz, r8, c4
#endif
