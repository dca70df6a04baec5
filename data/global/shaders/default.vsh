// Flat colour: position only, tinted by the face's blend colour.
attribute vec2 a_position;

uniform mat4 u_projMtx;
uniform mat4 u_viewMtx;
uniform mat4 u_modelMtx;

void main()
{
    gl_Position = u_projMtx * u_viewMtx * u_modelMtx * vec4(a_position, 0.0, 1.0);
}
