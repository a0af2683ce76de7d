// The scene effect: every model without an effect file of its own is drawn with it. Per-pixel
// diffuse and specular light from the point light g_vLight, the material texture, and a modest
// reflection of the environment cube. The matrices and the light are shared through the effect
// pool, so the values set each frame on this effect reach every material effect as well.
effect 1;

shared float4x4 g_mWorld;
shared float4x4 g_mView;
shared float4x4 g_mProj;
shared float4   g_vLight = { 0, 0, -10, 1 };

texture2D   g_txScene { filter = trilinear; address = wrap; }
textureCube g_txEnvMap { filter = linear; address = clamp; }

float g_fAmbient    = 0.2;
float g_fDiffuse    = 0.7;
float g_fSpecular   = 0.3;
float g_fShininess  = 32;
float g_fReflection = 0.12;

vertex vsLit <<<
    layout(location = 0) in vec3 inPosition;
    layout(location = 1) in vec3 inNormal;
    layout(location = 2) in vec2 inTexCoord;
    out vec3 worldPosition;
    out vec3 worldNormal;
    out vec3 eyePosition;
    out vec2 texCoord;
    void main()
    {
        vec4 world = vec4(inPosition, 1.0) * g_mWorld;
        worldPosition = world.xyz;
        // The normaliser scales uniformly, so the upper 3x3 turns normals correctly.
        worldNormal = inNormal * mat3(g_mWorld);
        // The view turns by its upper 3x3 and then moves by its last row: the eye is where the
        // view puts the origin, -(row 3) turned back by the transpose of the 3x3.
        vec3 viewMove = vec3(g_mView[0][3], g_mView[1][3], g_mView[2][3]);
        eyePosition = -(mat3(g_mView) * viewMove);
        texCoord = inTexCoord;
        gl_Position = world * g_mView * g_mProj;
    }
>>>

fragment psLit <<<
    in vec3 worldPosition;
    in vec3 worldNormal;
    in vec3 eyePosition;
    in vec2 texCoord;
    out vec4 colour;
    void main()
    {
        vec3 n = normalize(worldNormal);
        vec3 toEye = normalize(eyePosition - worldPosition);
        // Faces seen from behind (open models) are lit as their visible side.
        if (dot(n, toEye) < 0.0)
            n = -n;
        vec3 toLight = normalize(g_vLight.xyz - worldPosition);
        vec3 halfway = normalize(toLight + toEye);
        float diffuse = max(dot(n, toLight), 0.0);
        float specular = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), g_fShininess) : 0.0;
        vec4 surface = texture(g_txScene, texCoord);
        vec3 environment = texture(g_txEnvMap, reflect(-toEye, n)).rgb;
        vec3 lit = surface.rgb * (g_fAmbient + g_fDiffuse * diffuse) + g_fSpecular * specular
                   + g_fReflection * environment;
        colour = vec4(min(lit, vec3(1.0)), surface.a);
    }
>>>

technique LitTextured {
    pass P0 { vertex = vsLit; fragment = psLit; cull = none; }
}
