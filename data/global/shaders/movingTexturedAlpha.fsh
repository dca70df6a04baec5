// The texture, wrapped by the material's repeat mode, tinted by the blend
// colour (its alpha included).
uniform sampler2D u_texture;
uniform lowp vec4 u_blendcolor;

varying vec2 v_texcoord;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texcoord) * u_blendcolor;
}
