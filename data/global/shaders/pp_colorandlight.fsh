// Grades the camera's rendered picture, stage by stage: colour temperature
// ("shiftColor"), exposure, offset and gamma, a filmic tone curve weighted by
// "tonemap", saturation and lightness weighted by "applyHSL", and noise
// weighted by "noiseFactor". White, 1, 0, 1 and a weight of 0 leave a stage
// out, so switched-off components leave the picture as it is.
uniform sampler2D u_texture;
uniform lowp vec4 u_blendcolor;

uniform vec3 shiftColor;
uniform float exposure;
uniform float offset;
uniform float gamma;
uniform float filmicTMShoulderStrength;
uniform float filmicTMLinearStrength;
uniform float filmicTMLinearAngle;
uniform float filmicTMToeStrength;
uniform float filmicTMToeNumerator;
uniform float filmicTMToeDenominator;
uniform float filmicTMLinearWhitePoint;
uniform float tonemap;
uniform float applyHSL;
uniform float saturation;
uniform float ligthness;
uniform float noiseFactor;
uniform float noiseStrength;
uniform float time;

varying vec2 v_texcoord;

// Hable's filmic curve.
vec3 filmic(vec3 x)
{
    float a = filmicTMShoulderStrength;
    float b = filmicTMLinearStrength;
    float c = filmicTMLinearAngle;
    float d = filmicTMToeStrength;
    float e = filmicTMToeNumerator;
    float f = max(filmicTMToeDenominator, 0.0001);
    return ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;
}

float grain(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    vec3 colour = texture2D(u_texture, v_texcoord).rgb;

    colour *= shiftColor;
    colour = colour * exposure + vec3(offset);
    if (gamma != 1.0)
        colour = pow(max(colour, vec3(0.0)), vec3(1.0 / max(gamma, 0.0001)));

    if (tonemap != 0.0) {
        vec3 white = filmic(vec3(filmicTMLinearWhitePoint));
        vec3 curved = filmic(max(colour, vec3(0.0)) * 2.0) / max(white, vec3(0.0001));
        colour = mix(colour, curved, tonemap);
    }

    if (applyHSL != 0.0) {
        float luma = dot(colour, vec3(0.2126, 0.7152, 0.0722));
        vec3 graded = mix(vec3(luma), colour, saturation) * ligthness;
        colour = mix(colour, graded, applyHSL);
    }

    if (noiseFactor != 0.0) {
        float n = grain(gl_FragCoord.xy + vec2(fract(time * 7.0) * 101.0, 0.0)) - 0.5;
        colour += vec3(n * noiseStrength * noiseFactor);
    }

    // The scene's alpha is not coverage (blending leaves it below 1 under
    // translucent faces): the graded picture is opaque.
    gl_FragColor = vec4(colour, 1.0) * u_blendcolor;
}
