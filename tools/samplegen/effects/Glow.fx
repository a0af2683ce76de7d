effect 1;

// Glow: a textured, lit surface with a coloured rim glow and a reflection of the surroundings.
// Models give their own glow colour, strength and stripe count as material defaults; the
// per-frame matrices and the light come through the shared pool from the scene effect.

shared float4x4 g_mWorld;
shared float4x4 g_mView;
shared float4x4 g_mProj;
shared float4   g_vLight = { 0, 0, -10, 1 };

string      g_strFinish   = "polished";   // a note for tools; shaders never see it
int         g_nStripes    = 6;            // bands of shimmer running round the surface
bool        g_bShimmer    = true;
float       g_fGlowPower  = 3.0;          // higher: a thinner rim
float4      g_vGlowColor  = { 0.3, 0.6, 1.0, 1.0 };
float       g_fReflection = 0.3;
texture2D   g_txScene { filter = trilinear; address = wrap; }
textureCube g_txEnvMap;

vertex vsGlow <<<
    layout(location = 0) in vec3 inPosition;
    layout(location = 1) in vec3 inNormal;
    layout(location = 2) in vec2 inTexCoord;
    out vec3 worldPosition;
    out vec3 worldNormal;
    out vec2 texCoord;
    void main()
    {
        vec4 world = vec4(inPosition, 1.0) * g_mWorld;
        worldPosition = world.xyz;
        worldNormal = (vec4(inNormal, 0.0) * g_mWorld).xyz;
        texCoord = inTexCoord;
        gl_Position = world * g_mView * g_mProj;
    }
>>>

fragment psGlow <<<
    in vec3 worldPosition;
    in vec3 worldNormal;
    in vec2 texCoord;
    out vec4 colour;
    void main()
    {
        // The eye is the translation row of the inverse view matrix.
        mat4 viewInverse = inverse(g_mView);
        vec3 eye = vec3(viewInverse[0][3], viewInverse[1][3], viewInverse[2][3]);
        vec3 n = normalize(worldNormal);
        vec3 v = normalize(eye - worldPosition);
        vec3 l = normalize(g_vLight.xyz - worldPosition);
        float diffuse = max(dot(n, l), 0.0);
        float specular = pow(max(dot(n, normalize(l + v)), 0.0), 48.0);
        float rim = pow(1.0 - max(dot(n, v), 0.0), max(g_fGlowPower, 0.5));
        float shimmer = g_bShimmer ? 0.7 + 0.3 * cos(6.2831853 * texCoord.x * float(g_nStripes)) : 1.0;
        vec3 base = texture(g_txScene, texCoord).rgb;
        vec3 reflection = texture(g_txEnvMap, reflect(-v, n)).rgb;
        vec3 lit = base * (0.3 + 0.7 * diffuse) + vec3(0.6 * specular);
        lit = mix(lit, reflection, clamp(g_fReflection, 0.0, 1.0));
        colour = vec4(lit + g_vGlowColor.rgb * g_vGlowColor.a * rim * shimmer, 1.0);
    }
>>>

technique Glow {
    pass P0 { vertex = vsGlow; fragment = psGlow; }
}
