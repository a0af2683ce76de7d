// Fills the screen with the texel of the cube texture seen in direction g_vDirection.
effect 1;

textureCube g_txEnvMap { filter = point; }
float3 g_vDirection = { 0, 0, 1 };

vertex vsScreen <<<
layout(location = 0) in vec3 inPosition;
void main() { gl_Position = vec4(inPosition, 1.0); }
>>>

fragment psLookup <<<
out vec4 colour;
void main() { colour = texture(g_txEnvMap, g_vDirection); }
>>>

technique Lookup {
    pass P0 { vertex = vsScreen; fragment = psLookup; cull = none; }
}
