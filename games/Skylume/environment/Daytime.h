#pragma once
// The hour of day of a level, on the node "daytime", and the colour grade it
// gives: six curves over the hour drive the post-process components on the
// node "postprocessing". Each hour set is recorded in the session under the
// level's campaign area (the configuration's "pedestalLevel"), and a level of
// that area starts from the stored hour. The hour can fade to a new one over
// "fadeDuration" seconds of game time, or run as a cycle on real time.
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"

#include <glm/vec2.hpp>

#include <map>
#include <vector>

namespace VRN {
class Node;
class PropertyReference;
} // namespace VRN

namespace VarnelGames {

class Daytime : public VRN::Component {
    VRN_COMPONENT(Daytime)
public:
    static void staticInitialise();
    // The level settings; their defaults are written here only.
    struct Settings {
        float daytime = 12.0f;
        glm::vec2 daytimeRange{4.0f, 12.0f};
        float rangeFactor = 0.0f;
        float fadeDuration = 1.0f;
        const char* exposureParameters = nullptr;
        const char* gammaParameters = nullptr;
        const char* kelvinParameters = nullptr;
        const char* saturationParameters = nullptr;
        const char* ligthnessParameters = nullptr;
        const char* noiseParameters = nullptr;
        bool cycle = false;
        float cycleDuration = 200.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    // One segment of a curve: from startValue at startHour to endValue at
    // endHour, blended with the exponent.
    struct Interpolator {
        float startHour = 0.0f;
        float endHour = 0.0f;
        VRN::PropertyReference* reference = nullptr;
        float startValue = 0.0f;
        float endValue = 0.0f;
        float exponent = 1.0f;

        // Writes the segment's value when it covers the hour (both ends
        // included); whether it wrote.
        bool interpolate(float hour) const;
    };
    // Ordered by reference, a curve's segments in the order they were read.
    using Interpolators = std::multimap<VRN::PropertyReference*, Interpolator>;

    // The curve texts in their reading order.
    enum Curve { Exposure, Gamma, Kelvin, Ligthness, Saturation, Noise, CurveCount };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    float daytime() const { return m_settings.daytime; }
    // Stores the hour, records it for the area once the level is loaded and
    // writes every curve at it. Not clamped.
    void setDaytime(float hour);
    // Fades the hour to the target over fadeDuration seconds of game time;
    // the hour reached is applied one frame later.
    void fadeDaytimeTo(float hour);
    // The length of the fades started from now on.
    void setFadeDuration(float seconds) { m_settings.fadeDuration = seconds; }
    void setFadeTo(float hour);
    float fadeTo() const { return m_fadeTo; }
    // Ends the running fades at once at the hour the last one leads to.
    void finishFades();
    // Writes every curve at the current hour without recording it.
    void updateLigthing();

    // Replaces the curve of the reference with the segments of the text
    // "hours,values,exponents"; a text that does not read so changes nothing.
    void setInterpolators(VRN::PropertyReference* reference, const char* text);
    // Reads a curve text into its three lists; whether the counts agree.
    static bool readCurve(const char* text, std::vector<float>& hours, std::vector<float>& values,
                          std::vector<float>& exponents);
    const Interpolators& interpolators() const { return m_interpolators; }

    const char* exposureParameters() const { return m_settings.exposureParameters; }
    void setExposureParameters(const char* text) { setCurve(Exposure, text); }
    const char* gammaParameters() const { return m_settings.gammaParameters; }
    void setGammaParameters(const char* text) { setCurve(Gamma, text); }
    const char* kelvinParameters() const { return m_settings.kelvinParameters; }
    void setKelvinParameters(const char* text) { setCurve(Kelvin, text); }
    const char* ligthnessParameters() const { return m_settings.ligthnessParameters; }
    void setLigthnessParameters(const char* text) { setCurve(Ligthness, text); }
    const char* saturationParameters() const { return m_settings.saturationParameters; }
    void setSaturationParameters(const char* text) { setCurve(Saturation, text); }
    const char* noiseParameters() const { return m_settings.noiseParameters; }
    void setNoiseParameters(const char* text) { setCurve(Noise, text); }

    // The end of a fade: only the Daytime that started it (the payload)
    // counts it.
    void onFinishedFadeTo(void* info);

    const char* areaName() const { return m_areaName; }
    uint32_t pendingFades() const { return m_pendingFades; }
    const Settings& settings() const { return m_settings; }

private:
    void setCurve(Curve curve, const char* text);
    // The reference a curve writes, found once per level; null when the node
    // "postprocessing" lacks the component or the property.
    VRN::PropertyReference* curveReference(Curve curve);

    Settings m_settings;
    float m_fadeTo = 0.0f;
    // The target of the fade started last: the running fades end there.
    float m_fadeTarget = 0.0f;
    uint32_t m_pendingFades = 0;
    bool m_initialised = false;
    const char* m_areaName = nullptr;
    VRN::Node* m_postprocessingNode = nullptr;
    Interpolators m_interpolators;
    VRN::PropertyReference* m_references[CurveCount] = {};
    bool m_referenceLooked[CurveCount] = {};
    std::vector<VRN::ActionHandle> m_fades;
    static constexpr std::size_t FadesAhead = 16;
    bool m_connected = false;
    bool m_cycleRefusalLogged = false;
    bool m_hourRefusalLogged = false;
    // The last hour set that was a number: a refused one keeps it.
    float m_lastGoodHour = Settings().daytime;
};

} // namespace VarnelGames
