// Vertex data shown as colour, one program per BONES and VERTEXDEBUG:
// 0 tangent, 1 binormal, 2 normal, 3 light, 4 eye as direction * 0.5 + 0.5;
// 5-7 tangent, binormal and normal as their absolute values (the strength
// along each axis). Skinned by mBones like the model surfaces; the light is
// vObjectSpaceLightPos - position, the eye vObjectSpaceEyePos - position.

//! float4x4 mWorldViewProjection : c0
#if VERTEXDEBUG == 3
//! float3 vObjectSpaceLightPos : c8
#endif
#if VERTEXDEBUG == 4
//! float3 vObjectSpaceEyePos : c9
#endif
#if BONES
//! float4x3 mBones[MAX_BONES] : c22
#endif

vs_2_0
def c17, 0, 1, 0.5, 3
dcl_position v0
dcl_normal v1
dcl_binormal v5
#if BONES
dcl_blendindices v6
dcl_blendweight v7
#endif

#if BONES
mul r9, v6, c17.w
mov r0, c17.x
mov r1, c17.x
mov r2, c17.x
mova a0.x, r9.x
dp4 r3.x, v0, c22[a0.x]
dp4 r3.y, v0, c23[a0.x]
dp4 r3.z, v0, c24[a0.x]
mad r0.xyz, r3, v7.x, r0
dp3 r3.x, v1, c22[a0.x]
dp3 r3.y, v1, c23[a0.x]
dp3 r3.z, v1, c24[a0.x]
mad r1.xyz, r3, v7.x, r1
dp3 r3.x, v5, c22[a0.x]
dp3 r3.y, v5, c23[a0.x]
dp3 r3.z, v5, c24[a0.x]
mad r2.xyz, r3, v7.x, r2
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
dp3 r3.x, v5, c22[a0.x]
dp3 r3.y, v5, c23[a0.x]
dp3 r3.z, v5, c24[a0.x]
mad r2.xyz, r3, v7.y, r2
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
dp3 r3.x, v5, c22[a0.x]
dp3 r3.y, v5, c23[a0.x]
dp3 r3.z, v5, c24[a0.x]
mad r2.xyz, r3, v7.z, r2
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
dp3 r3.x, v5, c22[a0.x]
dp3 r3.y, v5, c23[a0.x]
dp3 r3.z, v5, c24[a0.x]
mad r2.xyz, r3, v7.w, r2
#endif
mov r0.w, c17.y
#else
mov r0, v0
mov r1.xyz, v1
mov r2.xyz, v5
#endif
m4x4 oPos, r0, c0

#if VERTEXDEBUG == 0 || VERTEXDEBUG == 5
crs r4.xyz, r2, r1
#elif VERTEXDEBUG == 1 || VERTEXDEBUG == 6
mov r4.xyz, r2
#elif VERTEXDEBUG == 2 || VERTEXDEBUG == 7
mov r4.xyz, r1
#elif VERTEXDEBUG == 3
add r4.xyz, c8, -r0
#else
add r4.xyz, c9, -r0
#endif
nrm r5.xyz, r4
#if VERTEXDEBUG >= 5
abs oD0.xyz, r5
#else
mad oD0.xyz, r5, c17.z, c17.z
#endif
mov oD0.w, c17.y
