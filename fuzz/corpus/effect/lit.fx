// A diffuse-lit surface: the material colour times the cosine between the normal and the light.
effect 1;

shared float4x4 g_mWorld;
shared float4x4 g_mView;
shared float4x4 g_mProj;
shared float4 g_vLight = { 0, 0, -10, 1 };
float4 g_vMaterial = { 1, 0.5, 0.25, 1 };

vertex vsLit <<<
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
out vec3 normal;
out vec3 toLight;
void main()
{
    vec4 world = vec4(inPosition, 1.0) * g_mWorld;
    normal = (vec4(inNormal, 0.0) * g_mWorld).xyz;
    toLight = g_vLight.xyz - world.xyz;
    gl_Position = world * g_mView * g_mProj;
}
>>>

fragment psLit <<<
in vec3 normal;
in vec3 toLight;
out vec4 colour;
void main()
{
    float lit = max(dot(normalize(normal), normalize(toLight)), 0.0);
    colour = vec4(g_vMaterial.rgb * lit, 1.0);
}
>>>

technique Lit {
    pass P0 { vertex = vsLit; fragment = psLit; }
}
