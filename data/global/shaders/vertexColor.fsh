// The engine puts its own version line and precision defines first.
uniform lowp vec4 u_blendcolor;

varying vec4 v_color;

void main()
{
    gl_FragColor = v_color * u_blendcolor;
}
