// Draws with the pool's shared tint.
effect 1;

shared float4 g_vTint = { 1, 1, 1, 1 };

vertex vsFlat <<<
layout(location = 0) in vec3 inPosition;
void main() { gl_Position = vec4(inPosition * 0.2, 1.0); }
>>>

fragment psTint <<<
out vec4 colour;
void main() { colour = g_vTint; }
>>>

technique Tinted {
    pass P0 { vertex = vsFlat; fragment = psTint; }
}
