// A texture that drifts across its quad: "speed" in texture units a second
// moves the picture that way, "scale" repeats it (0 counts as 1); "time" is
// the game time, filled in whenever the material is drawn with.
attribute vec2 a_position;
attribute vec2 a_texcoord;

uniform mat4 u_projMtx;
uniform mat4 u_viewMtx;
uniform mat4 u_modelMtx;
uniform vec2 scale;
uniform vec2 speed;
uniform float time;

varying vec2 v_texcoord;

void main()
{
    vec2 repeat = vec2(scale.x == 0.0 ? 1.0 : scale.x, scale.y == 0.0 ? 1.0 : scale.y);
    v_texcoord = a_texcoord * repeat - speed * time;
    gl_Position = u_projMtx * u_viewMtx * u_modelMtx * vec4(a_position, 0.0, 1.0);
}
