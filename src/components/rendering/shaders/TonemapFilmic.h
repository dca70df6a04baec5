#pragma once
// The shape of a filmic tone curve (Hable's seven parameters, written in
// either state) and the weight "tonemap" it is applied with (0 while the
// component is inactive).
#include "components/rendering/shaders/ColorAndLightShader.h"

namespace VRN {

class TonemapFilmic : public ColorAndLightShader {
    VRN_COMPONENT(TonemapFilmic)
public:
    // The settings; their defaults are written here only.
    struct Settings {
        float shoulderStrength = 0.22f;
        float linearStrength = 0.3f;
        float linearWhitePoint = 11.2f;
        float toeDenimonator = 0.3f;
        float toeNumerator = 0.01f;
        float toeStrength = 0.2f;
        float linearAngle = 0.1f;
        float applyFactor = 1.0f;
    };
    struct Def : ColorAndLightShader::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // "tonemap" := applyFactor while active, 0 while not.
    void setActive(bool active) override;
    void update(UpdateStage) {}

    // The curve setters write whatever the state; applyFactor only while active.
    float shoulderStrength() const { return m_settings.shoulderStrength; }
    void setShoulderStrength(float value) { setCurve(m_settings.shoulderStrength, value, Shoulder); }
    float linearStrength() const { return m_settings.linearStrength; }
    void setLinearStrength(float value) { setCurve(m_settings.linearStrength, value, LinearStrength); }
    float linearAngle() const { return m_settings.linearAngle; }
    void setLinearAngle(float value) { setCurve(m_settings.linearAngle, value, LinearAngle); }
    float toeStrength() const { return m_settings.toeStrength; }
    void setToeStrength(float value) { setCurve(m_settings.toeStrength, value, ToeStrength); }
    float toeNumerator() const { return m_settings.toeNumerator; }
    void setToeNumerator(float value) { setCurve(m_settings.toeNumerator, value, ToeNumerator); }
    // Writes "filmicTMToeDenominator".
    float toeDenimonator() const { return m_settings.toeDenimonator; }
    void setToeDenimonator(float value) { setCurve(m_settings.toeDenimonator, value, ToeDenominator); }
    float linearWhitePoint() const { return m_settings.linearWhitePoint; }
    void setLinearWhitePoint(float value) { setCurve(m_settings.linearWhitePoint, value, WhitePoint); }
    float applyFactor() const { return m_settings.applyFactor; }
    void setApplyFactor(float value);

private:
    enum Curve { Shoulder, LinearStrength, LinearAngle, ToeStrength, ToeNumerator, ToeDenominator, WhitePoint, CurveCount };
    void setCurve(float& field, float value, Curve which);

    Settings m_settings;
    const char* m_curveSymbols[CurveCount] = {};
    const char* m_tonemapSymbol = nullptr;
};

} // namespace VRN
