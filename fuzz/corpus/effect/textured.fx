// An unlit textured surface, texels taken without filtering; the matrices come from the pool.
effect 1;

shared float4x4 g_mWorld;
shared float4x4 g_mView;
shared float4x4 g_mProj;
texture2D g_txScene { filter = point; address = clamp; }
textureCube g_txEnvMap;
float g_fBrightness = 1;

vertex vsTextured <<<
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec2 inTexCoord;
out vec2 texCoord;
void main()
{
    texCoord = inTexCoord;
    gl_Position = vec4(inPosition, 1.0) * g_mWorld * g_mView * g_mProj;
}
>>>

fragment psTextured <<<
in vec2 texCoord;
out vec4 colour;
void main() { colour = vec4(texture(g_txScene, texCoord).rgb * g_fBrightness, 1.0); }
>>>

technique Textured {
    pass P0 { vertex = vsTextured; fragment = psTextured; }
}
