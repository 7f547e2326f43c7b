// The post-processing passes' vertex program: the quad's position through
// mWorldViewProjection, its texture coordinates passed on unchanged.
//@keys vs_2_0VS_HDR_plain
//! float4x4 mWorldViewProjection : c0
vs_2_0
dcl_position v0
dcl_texcoord0 v1
m4x4 oPos, v0, c0
mov oT0, v1
