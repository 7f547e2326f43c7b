// Model surfaces, vertex program. Built once per flag combination of the
// dynamic set (BONES, DEPTH, TERRAIN, ENVMAP, LIGHT, LMASK, AMBIENT, SPECULAR,
// NORMALMAP, PARALLAX, LMODE, WAVE, each defined to its value).
//
// Inputs follow the vertex formats: position, normal, colour (terrain blend
// weights), texture coordinates 0, lightmap coordinates (texcoord1),
// binormal, blend indices (UBYTE4) and blend weights.
// - skinning: BONES weights of mBones (column-major float4x3, three
//   registers a bone, MAX_BONES of them), indices from the blend indices;
// - vertex waves: the height follows sin(dot(xz, vWave1Dir.xy) * frequency +
//   fTime * vWaveOffset.x) * amplitude (vWave1PowerFreqAmpScale = power,
//   frequency, amplitude, scale); WAVE 2 adds a second wave along
//   vWave1Dir.zw at vWaveOffset.y, scaled by the fourth value;
// - lighting in object space (vObjectSpaceLightPos for a point light, the
//   reverse of vLightDirection for a directional one, vObjectSpaceEyePos),
//   in tangent space when normal or parallax mapped (tangent = binormal x
//   normal);
// - the attenuation vector (position - light) * vInvLightRadius;
// - the environment vector in world space (mWorld): the view direction, or
//   the eye reflected about the normal;
// - the depth-of-field depth: the clip-space w.
//
// Outputs: oT0.xy coordinates 0 through vTT0 (scale xy, offset zw), oT0.zw
// lightmap coordinates; oT1 light, oT2 eye, oT3 normal, oT4 attenuation,
// oT5 environment vector, oT6.x depth; oD0 the vertex colour.

#define NEED_TANGENT (NORMALMAP || PARALLAX)
#define NEED_NORMAL (LIGHT || ENVMAP || SPECULAR || NEED_TANGENT)
#define NEED_EYE (SPECULAR || ENVMAP || PARALLAX)
#define NEED_UV1 (AMBIENT == 2 || AMBIENT == 3 || LMASK || TERRAIN)

//! float4x4 mWorldViewProjection : c0
#if ENVMAP
//! float4x4 mWorld : c4
#endif
#if LIGHT == 1 || LMODE
//! float3 vObjectSpaceLightPos : c8
#endif
#if NEED_EYE
//! float3 vObjectSpaceEyePos : c9
#endif
#if LIGHT == 2
//! float3 vLightDirection : c10
#endif
#if LMODE
//! float vInvLightRadius : c11
#endif
//! float4 vTT0 : c12
#if WAVE
//! float4 fTime : c13
//! float4 vWaveOffset : c14
//! float4 vWave1Dir : c15
//! float4 vWave1PowerFreqAmpScale : c16
#endif
#if BONES
//! float4x3 mBones[MAX_BONES] : c22
#endif

vs_2_0
def c17, 0, 1, 0.5, 3
def c18, 6.2831853, 3.1415927, 0.15915494, 0
#if WAVE
def c19, -1.5500992e-006, -2.1701389e-005, 0.0026041667, 0.00026041668
def c20, -0.020833334, -0.12500000, 1.0, 0.50000000
#endif
dcl_position v0
#if NEED_NORMAL
dcl_normal v1
#endif
#if TERRAIN
dcl_color v2
#endif
dcl_texcoord0 v3
#if NEED_UV1
dcl_texcoord1 v4
#endif
#if NEED_TANGENT
dcl_binormal v5
#endif
#if BONES
dcl_blendindices v6
dcl_blendweight v7
#endif

// A further bone's share (bone a0.x, weighted) of the position, the normal
// and the tangent, added to r0, r1 and r2.
#define BONE_POSITION(weight) dp4 r3.x, v0, c22[a0.x] \
    dp4 r3.y, v0, c23[a0.x] \
    dp4 r3.z, v0, c24[a0.x] \
    mad r0.xyz, r3, weight, r0
#define BONE_NORMAL(weight) dp3 r3.x, v1, c22[a0.x] \
    dp3 r3.y, v1, c23[a0.x] \
    dp3 r3.z, v1, c24[a0.x] \
    mad r1.xyz, r3, weight, r1
#define BONE_TANGENT(weight) dp3 r3.x, v5, c22[a0.x] \
    dp3 r3.y, v5, c23[a0.x] \
    dp3 r3.z, v5, c24[a0.x] \
    mad r2.xyz, r3, weight, r2

// r0 position, r1 normal, r2 binormal (object space)
#if BONES
mul r9, v6, c17.w
mova a0.x, r9.x
dp4 r0.x, v0, c22[a0.x]
dp4 r0.y, v0, c23[a0.x]
dp4 r0.z, v0, c24[a0.x]
mul r0.xyz, r0, v7.x
#if NEED_NORMAL
dp3 r1.x, v1, c22[a0.x]
dp3 r1.y, v1, c23[a0.x]
dp3 r1.z, v1, c24[a0.x]
mul r1.xyz, r1, v7.x
#endif
#if NEED_TANGENT
dp3 r2.x, v5, c22[a0.x]
dp3 r2.y, v5, c23[a0.x]
dp3 r2.z, v5, c24[a0.x]
mul r2.xyz, r2, v7.x
#endif
#if BONES >= 2
mova a0.x, r9.y
BONE_POSITION(v7.y)
#if NEED_NORMAL
BONE_NORMAL(v7.y)
#endif
#if NEED_TANGENT
BONE_TANGENT(v7.y)
#endif
#endif
#if BONES >= 3
mova a0.x, r9.z
BONE_POSITION(v7.z)
#if NEED_NORMAL
BONE_NORMAL(v7.z)
#endif
#if NEED_TANGENT
BONE_TANGENT(v7.z)
#endif
#endif
#if BONES >= 4
mova a0.x, r9.w
BONE_POSITION(v7.w)
#if NEED_NORMAL
BONE_NORMAL(v7.w)
#endif
#if NEED_TANGENT
BONE_TANGENT(v7.w)
#endif
#endif
mov r0.w, c17.y
#else
mov r0, v0
#if NEED_NORMAL
mov r1.xyz, v1
#endif
#if NEED_TANGENT
mov r2.xyz, v5
#endif
#endif

#if WAVE
// r10.x the phase, wrapped into -pi..pi for sincos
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
#if DEPTH
mov oT6, r4.w
#endif
mad oT0.xy, v3, c12, c12.zwzw
#if NEED_UV1
mov oT0.zw, v4.xyxy
#else
mov oT0.zw, c17.x
#endif
#if TERRAIN
mov oD0, v2
#endif

#if NEED_NORMAL
nrm r1.xyz, r1
#endif
#if NEED_TANGENT
nrm r2.xyz, r2
crs r3.xyz, r2, r1
#endif
// r5 light, r6 eye (object space)
#if LIGHT == 1
add r5.xyz, c8, -r0
#elif LIGHT == 2
mov r5.xyz, -c10
#endif
#if NEED_EYE
add r6.xyz, c9, -r0
#endif

#if NEED_TANGENT
#if LIGHT
dp3 oT1.x, r5, r3
dp3 oT1.y, r5, r2
dp3 oT1.z, r5, r1
#endif
#if NEED_EYE
dp3 oT2.x, r6, r3
dp3 oT2.y, r6, r2
dp3 oT2.z, r6, r1
#endif
#else
#if LIGHT
mov oT1.xyz, r5
#endif
#if NEED_EYE
mov oT2.xyz, r6
#endif
#if NEED_NORMAL
mov oT3.xyz, r1
#endif
#endif

#if LMODE
add r7.xyz, r0, -c8
mul oT4.xyz, r7, c11.x
#endif

#if ENVMAP
nrm r7.xyz, r6
#if ENVMAP == 1 || ENVMAP == 2
mov r8.xyz, -r7
#else
dp3 r8.w, r1, r7
add r8.w, r8.w, r8.w
mad r8.xyz, r1, r8.w, -r7
#endif
m3x3 oT5.xyz, r8, c4
#endif
