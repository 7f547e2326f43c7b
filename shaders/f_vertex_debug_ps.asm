// The vertex-debug colour as it comes from the vertex program, with the
// material's diffuse alpha (vColorAmbient.a).
//! float4 vColorAmbient : c0
ps_2_0
dcl v0
mov r0.rgb, v0
mov r0.a, c0.a
mov oC0, r0
