// Position and texture coordinates of the quad that shows the camera's
// framebuffer; the texture matrix carries the material's texture scale.
attribute vec2 a_position;
attribute vec2 a_texcoord;

uniform mat4 u_projMtx;
uniform mat4 u_viewMtx;
uniform mat4 u_modelMtx;

varying vec2 v_texcoord;

void main()
{
    v_texcoord = (gl_TextureMatrix[0] * vec4(a_texcoord, 0.0, 1.0)).xy;
    gl_Position = u_projMtx * u_viewMtx * u_modelMtx * vec4(a_position, 0.0, 1.0);
}
