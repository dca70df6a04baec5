// The engine puts its own version line and precision defines first.
uniform sampler2D u_texture;
uniform lowp vec4 u_blendcolor;

varying vec2 v_texcoord;
varying vec4 v_color;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texcoord) * v_color * u_blendcolor;
}
