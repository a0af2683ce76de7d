// Declares the pool's shared tint; draws in plain white.
effect 1;

shared float4 g_vTint = { 0, 0, 0, 1 };

vertex vsFlat <<<
layout(location = 0) in vec3 inPosition;
void main() { gl_Position = vec4(inPosition * 0.2, 1.0); }
>>>

fragment psWhite <<<
out vec4 colour;
void main() { colour = vec4(1.0); }
>>>

technique White {
    pass P0 { vertex = vsFlat; fragment = psWhite; }
}
