// Position and a colour per vertex.
attribute vec2 a_position;
attribute vec4 a_color;

uniform mat4 u_projMtx;
uniform mat4 u_viewMtx;
uniform mat4 u_modelMtx;

varying vec4 v_color;

void main()
{
    v_color = a_color;
    gl_Position = u_projMtx * u_viewMtx * u_modelMtx * vec4(a_position, 0.0, 1.0);
}
