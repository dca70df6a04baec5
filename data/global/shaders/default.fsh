// The engine puts its own version line and precision defines first.
uniform vec4 u_blendcolor;

void main()
{
    gl_FragColor = u_blendcolor;
}
