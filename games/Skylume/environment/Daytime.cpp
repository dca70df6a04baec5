/*
 * Holds the hour of day and maps it, through piecewise curves, onto properties of components on
 * the "postprocessing" node. Each curve text "hours,values,exponents" is parsed into Interpolator
 * segments filed under the curve's property reference, and every setDaytime runs all segments
 * against the hour. At level start the hour comes from the session's stored hour for the area,
 * else the configuration, else the level data. After that it can follow a real-time cycle or fade
 * through a Lerp action that ends with a finishedFadeTo event. While fades are pending, update
 * re-applies the tweened hour each frame.
 */
#include "environment/Daytime.h"
#include "environment/EnvironmentEvents.h"

#include "grab/GrabNeighbours.h"
#include "session/SessionManager.h"

#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/CoreActions.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyReference.h"
#include "core/properties/PropertyReferenceManager.h"
#include "platform/Logger.h"
#include "utils/StringUtils.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Daytime, Component, UPDATE_512)

void Daytime::staticInitialise()
{
    // Lets GrabNeighbours read and fade the hour, and read and set the fade duration, through
    // callbacks that cast the component back to Daytime.
    GrabNeighbours::daytime.install(
        _info, {
                   [](const Component& daytime) { return static_cast<const Daytime&>(daytime).daytime(); },
                   [](Component& daytime, float hour) { static_cast<Daytime&>(daytime).fadeDaytimeTo(hour); },
                   [](const Component& daytime) {
                       return static_cast<const Daytime&>(daytime).settings().fadeDuration;
                   },
                   [](Component& daytime, float seconds) { static_cast<Daytime&>(daytime).setFadeDuration(seconds); },
               });
}

void Daytime::describe(ComponentRows<Daytime>& rows)
{
    // Row order is the order fromDef applies them: the curve texts only
    // store themselves until the node "postprocessing" is known. The hour
    // and the curve texts go through their setters.
    rows.bind<&Def::daytime, &Daytime::daytime, &Daytime::setDaytime>(PropertyType::f32, "daytime",
                                                                       "step=0.05 max=24.0 min=0.0");
    rows.settings<&Daytime::m_settings>()
        .bind<&Settings::daytimeRange>(PropertyType::V2f, "daytimeRange", "ordered=1")
        .bind<&Settings::rangeFactor>(PropertyType::f32, "rangeFactor", "step=0.05 min=0.0 max=1.0")
        .bind<&Settings::fadeDuration>(PropertyType::f32, "fadeDuration", "step=0.1 min=0 max=100 atLeast=0");
    rows.bind<&Def::exposureParameters, &Daytime::exposureParameters, &Daytime::setExposureParameters>(
            PropertyType::symbol, "exposureParameters")
        .bind<&Def::gammaParameters, &Daytime::gammaParameters, &Daytime::setGammaParameters>(PropertyType::symbol,
                                                                                              "gammaParameters")
        .bind<&Def::kelvinParameters, &Daytime::kelvinParameters, &Daytime::setKelvinParameters>(
            PropertyType::symbol, "kelvinParameters")
        .bind<&Def::saturationParameters, &Daytime::saturationParameters, &Daytime::setSaturationParameters>(
            PropertyType::symbol, "saturationParameters")
        .bind<&Def::ligthnessParameters, &Daytime::ligthnessParameters, &Daytime::setLigthnessParameters>(
            PropertyType::symbol, "ligthnessParameters")
        .bind<&Def::noiseParameters, &Daytime::noiseParameters, &Daytime::setNoiseParameters>(PropertyType::symbol,
                                                                                              "noiseParameters");
    rows.settings<&Daytime::m_settings>()
        .bind<&Settings::cycle>(PropertyType::boolType, "cycle")
        .bind<&Settings::cycleDuration>(PropertyType::f32, "cycleDuration", "step=1 min=0");
}

namespace {

struct CurveTarget {
    const char* property; // the Daytime property holding the text
    const char* componentType;
    const char* target;
};

// Indexed by the Curve value, like curveTexts below: both tables must keep the Curve enum's order,
// since curveReference and setCurve index them with the same curve.
const CurveTarget curveTargets[Daytime::CurveCount] = {
    {"exposureParameters", "Exposure", "exposure"},
    {"gammaParameters", "Exposure", "gamma"},
    {"kelvinParameters", "ColorTemperature", "kelvin"},
    {"ligthnessParameters", "HueShiftLigthness", "ligthness"},
    {"saturationParameters", "HueShiftLigthness", "saturation"},
    {"noiseParameters", "Noise", "noiseFactor"},
};

// The settings field holding each curve's text, in the curves' order.
const char* Daytime::Settings::* const curveTexts[Daytime::CurveCount] = {
    &Daytime::Settings::exposureParameters, &Daytime::Settings::gammaParameters,
    &Daytime::Settings::kelvinParameters,   &Daytime::Settings::ligthnessParameters,
    &Daytime::Settings::saturationParameters, &Daytime::Settings::noiseParameters,
};

// Curve texts are data written with a decimal point, whatever the locale.
double readNumber(const char* text)
{
    // The "C" numeric locale is made once, on the first call, and kept. If it cannot be made,
    // plain strtod reads by the current locale.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale ? strtod_l(text, nullptr, cLocale) : std::strtod(text, nullptr);
}

float toFloat(double value)
{
    // Out-of-range doubles become infinities rather than being converted outside float's range;
    // for example, 1e39 gives INFINITY.
    if (value > 3.4e38)
        return INFINITY;
    if (value < -3.4e38)
        return -INFINITY;
    return static_cast<float>(value);
}

// One part of a curve text: a number where reading starts, and again after
// every blank (so two blanks read the following number twice).
void readPart(const char* part, std::vector<float>& out)
{
    out.clear();
    const char* at = part;
    while (*at) {
        // strtod skips leading blanks and reads 0 where no number starts. For example, "0 12 24"
        // gives 0, 12, 24, and "x" gives 0.
        out.push_back(toFloat(readNumber(at)));
        const char* blank = std::strchr(at, ' ');
        if (!blank)
            break;
        at = blank + 1;
    }
}

} // namespace

bool Daytime::readCurve(const char* text, std::vector<float>& hours, std::vector<float>& values,
                        std::vector<float>& exponents)
{
    if (!text)
        return false;
    // Splitting writes terminators into the text, so it works on a copy. The parts point into that
    // copy and are only used within this call.
    std::string copy(text);
    std::vector<char*> parts;
    char* start = copy.data();
    // Splits at every comma and trims each piece; for example, "0 12 24, 1 2 1, 1 2" yields three
    // parts.
    for (char* at = start;; ++at) {
        if (*at == ',' || *at == '\0') {
            const bool end = *at == '\0';
            *at = '\0';
            parts.push_back(StringUtils::trim(start));
            if (end)
                break;
            start = at + 1;
        }
    }
    // Nothing after the last comma is no part; an empty part before it is.
    const std::size_t length = std::strlen(text);
    // "a,b,c," splits into four parts with an empty last one. Dropping it leaves three, whereas
    // ",a,b" keeps its empty first part and is read as such.
    if (length > 0 && text[length - 1] == ',')
        parts.pop_back();
    if (parts.size() != 3)
        return false;
    readPart(parts[0], hours);
    readPart(parts[1], values);
    readPart(parts[2], exponents);
    // Each segment joins two neighbouring hours and needs one exponent. For example, 3 hours need
    // 3 values and 2 exponents.
    return values.size() == hours.size() && exponents.size() + 1 == hours.size();
}

bool Daytime::Interpolator::interpolate(float hour) const
{
    // Outside its hour range, or for a NaN hour, a segment writes nothing and reports false.
    if (!(startHour <= hour && hour <= endHour))
        return false;
    float b = 1.0f;
    // A zero-length segment takes b = 1 and so writes its end value.
    if (startHour != endHour)
        b = hour <= startHour ? 0.0f : hour >= endHour ? 1.0f : (hour - startHour) / (endHour - startHour);
    // The exponent shapes the blend. For example, start 6, end 18 and hour 12 give b = 0.5, and
    // exponent 2 makes f = 0.25, so values 0 to 1 write 0.25.
    const float f = std::pow(b, exponent);
    float value;
    if (f <= 0.0f)
        value = startValue;
    else if (f >= 1.0f)
        value = endValue;
    else
        value = (1.0f - f) * startValue + f * endValue;
    // The value is written only if the reference resolved to both a property and an object.
    if (reference && reference->property && reference->object)
        reference->property->setValue(reference->object, &value);
    return true;
}

void Daytime::init(void*, InitStage stage)
{
    // Not the base step: a Daytime on an inactive node keeps running.
    initStage = stage;
    // Every runtime field is reset on allocation. The last good hour starts at the default hour,
    // so a refused hour always has a fallback.
    if (stage == INIT_ALLOCATED) {
        m_pendingFades = 0;
        m_postprocessingNode = nullptr;
        m_initialised = false;
        m_areaName = nullptr;
        m_interpolators.clear();
        for (int i = 0; i < CurveCount; ++i) {
            m_references[i] = nullptr;
            m_referenceLooked[i] = false;
        }
        m_fades.clear();
        m_connected = false;
        m_cycleRefusalLogged = false;
        m_hourRefusalLogged = false;
        m_lastGoodHour = Settings().daytime;
    } else if (stage == INIT_DEF_APPLIED) {
        const Settings defaults;
        // A day of no length is the existing "runs no cycle" case; one of
        // negative length would run the hours backwards.
        if (!std::isfinite(m_settings.cycleDuration) || m_settings.cycleDuration < 0.0f) {
            VRN_COMPONENT_LOG(Warning, "\"cycleDuration\" %g is not a length of day; %g is used",
                              static_cast<double>(m_settings.cycleDuration),
                              static_cast<double>(defaults.cycleDuration));
            m_settings.cycleDuration = defaults.cycleDuration;
        }
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED) {
        // Room for the fades a level overlaps (one per returned shard).
        m_fades.reserve(FadesAhead);
        // Found by name once. Without it, setCurve stores the texts but builds no segments, and
        // the warning appears only when at least one curve text is set.
        m_postprocessingNode = Node::find("postprocessing");
        if (!m_postprocessingNode) {
            for (const auto text : curveTexts) {
                if (m_settings.*text) {
                    VRN_COMPONENT_LOG(Warning, "no node \"postprocessing\"; the hour changes no colour");
                    break;
                }
            }
        }
        // The curves in their reading order.
        for (int i = 0; i < CurveCount; ++i)
            setCurve(static_cast<Curve>(i), m_settings.*curveTexts[i]);
        Singleton<EventManager>::instance()
            ->getEvent(EnvironmentEvents::finishedFadeTo)
            ->connectMethod<Daytime, &Daytime::onFinishedFadeTo>(this);
        // deInit disconnects only when this is set.
        m_connected = true;
        // Until now setDaytime writes nothing to the session.
        m_initialised = true;
    } else if (stage == INIT_LEVEL_STARTED) {
        ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
        float hour = m_settings.daytime;
        // The configuration's hour overrides the level data's; one that is
        // no number is said and leaves the level data's.
        config->read(config->getEntry("daytime"), PropertyType::f32, &hour);
        const ConfigurationManager::Entry* area = config->getEntry("pedestalLevel");
        // The session outlives the level's symbols: the area's key is kept.
        const char* name = area ? config->getValueSymbol(area) : nullptr;
        m_areaName = name ? FixedSymbolize(name) : nullptr;
        // A negative stored hour means no stored hour, and -1 also stands for no area.
        const float stored = m_areaName ? Singleton<SessionManager>::instance()->areaDaytime(m_areaName) : -1.0f;
        // For example, a stored 18 beats a configured 9, and a configured 9 beats the level's own
        // hour.
        setDaytime(stored >= 0.0f ? stored : hour);
    }
}

void Daytime::deInit()
{
    // The fade's tween writes into this component and its end names it: both
    // go with it.
    if (Singleton<ActionManager>::exists()) {
        // Cancels every running fade sequence, finished or not, while the action manager still
        // exists.
        for (const ActionHandle& fade : m_fades)
            Singleton<ActionManager>::instance()->removeAction(fade);
    }
    m_fades.clear();
    // At shutdown the event manager may already be gone, so it is checked before disconnecting.
    if (m_connected && Singleton<EventManager>::exists()) {
        if (EventSignal* event = Singleton<EventManager>::instance()->getEvent(EnvironmentEvents::finishedFadeTo))
            event->disconnect(this);
    }
    m_connected = false;
    m_postprocessingNode = nullptr;
    Component::deInit();
}

void Daytime::update(UpdateStage)
{
    if (m_settings.cycle) {
        if (std::fabs(m_settings.cycleDuration) > 0.0f) {
            // For example, with a cycleDuration of 120 and a real time of 150, x is 1.25, which
            // gives the hour 6.
            const float x = static_cast<float>(GameClock::get()->realTime()) / m_settings.cycleDuration;
            setDaytime((x - std::floor(x)) * 24.0f);
        } else if (!m_cycleRefusalLogged) {
            m_cycleRefusalLogged = true;
            VRN_COMPONENT_LOG(Warning, "\"cycleDuration\" %g runs no cycle; the hour stays %g",
                              static_cast<double>(m_settings.cycleDuration), static_cast<double>(m_settings.daytime));
        }
    }
    // The tween wrote the hour in the action manager's last update.
    if (m_pendingFades > 0)
        setDaytime(m_settings.daytime);
}

void Daytime::setDaytime(float hour)
{
    // A non-finite hour is replaced by the last accepted hour, or by the default if that is not
    // finite either, and it is logged only the first time.
    if (!std::isfinite(hour)) {
        // A fade towards such an hour would repeat it every frame: one line.
        if (!m_hourRefusalLogged)
            VRN_COMPONENT_LOG(Warning, "\"daytime\" %g is not finite; the hour stays %g", static_cast<double>(hour),
                              static_cast<double>(std::isfinite(m_lastGoodHour) ? m_lastGoodHour : Settings().daytime));
        m_hourRefusalLogged = true;
        hour = std::isfinite(m_lastGoodHour) ? m_lastGoodHour : Settings().daytime;
    }
    m_lastGoodHour = hour;
    m_settings.daytime = hour;
    // Stored per area in the session only after level load and only when the area is known.
    if (m_initialised && m_areaName)
        Singleton<SessionManager>::instance()->setAreaDaytime(m_areaName, hour);
    // Every segment is tried, but only those whose hour range holds the hour write to their
    // property.
    for (const auto& [reference, segment] : m_interpolators)
        segment.interpolate(hour);
}

// Re-applies the current hour to the curves without storing it in the session.
void Daytime::updateLigthing()
{
    for (const auto& [reference, segment] : m_interpolators)
        segment.interpolate(m_settings.daytime);
}

void Daytime::fadeDaytimeTo(float hour)
{
    if (!std::isfinite(hour)) {
        VRN_COMPONENT_LOG(Warning, "a fade to the hour %g is refused; the hour stays %g", static_cast<double>(hour),
                          static_cast<double>(m_settings.daytime));
        return;
    }
    // Fades may overlap, and each is counted. The target kept is the latest one, which is what
    // finishFades jumps to.
    ++m_pendingFades;
    m_fadeTarget = hour;
    // The Lerp writes straight into m_settings.daytime over fadeDuration, and the SendEvent then
    // names this component. The handle is kept so that deInit and finishFades can cancel the
    // sequence.
    auto* tween = new Actions::Lerp(&m_settings.daytime, m_settings.fadeDuration, hour);
    auto* end = new Actions::SendEvent(EnvironmentEvents::finishedFadeTo, this);
    Actions::ActionBase* sequence = Singleton<ActionManager>::instance()->runSequence(tween, end, nullptr);
    m_fades.emplace_back(sequence);
}

void Daytime::finishFades()
{
    if (m_pendingFades == 0)
        return;
    // Cancels every sequence, so no finishedFadeTo arrives for them, then jumps straight to the
    // latest target.
    for (const ActionHandle& fade : m_fades)
        Singleton<ActionManager>::instance()->removeAction(fade);
    m_fades.clear();
    m_pendingFades = 0;
    setDaytime(m_fadeTarget);
}

void Daytime::setFadeTo(float hour)
{
    // Records the requested hour before the fade starts towards it.
    m_fadeTo = hour;
    fadeDaytimeTo(hour);
}

void Daytime::onFinishedFadeTo(void* info)
{
    // The event is shared by all Daytime components; only the one named in info reacts.
    if (info != this)
        return;
    if (m_pendingFades > 0)
        --m_pendingFades;
    // Drops the oldest handle, which matches the finished sequence when fades end in the order
    // they began.
    if (!m_fades.empty())
        m_fades.erase(m_fades.begin());
    // Pushes the tween's final hour through the curves and into the session.
    setDaytime(m_settings.daytime);
}

void Daytime::setInterpolators(PropertyReference* reference, const char* text)
{
    // A curve whose property could not be found, or one with no text, leaves the segments
    // untouched.
    if (!reference || !text)
        return;
    std::vector<float> hours, values, exponents;
    if (!readCurve(text, hours, values, exponents)) {
        VRN_COMPONENT_LOG(Warning,
                          "curve \"%s\" is not \"hours,values,exponents\" with one exponent fewer than hours; "
                          "the curve keeps its segments",
                          text);
        return;
    }
    // A readable text replaces all of this reference's old segments; an unreadable one keeps them.
    m_interpolators.erase(reference);
    // For example, hours 0 12 24 give the segments [0,12] and [12,24].
    for (std::size_t i = 1; i < hours.size(); ++i)
        m_interpolators.emplace(reference, Interpolator{hours[i - 1], hours[i], reference, values[i - 1], values[i],
                                                        exponents[i - 1]});
}

PropertyReference* Daytime::curveReference(Curve curve)
{
    // Looked up once per curve, even when the lookup fails, so a missing property warns only once.
    if (!m_referenceLooked[curve]) {
        m_referenceLooked[curve] = true;
        const CurveTarget& target = curveTargets[curve];
        m_references[curve] = Singleton<PropertyReferenceManager>::instance()->get(
            m_postprocessingNode, target.componentType, target.target, ::Symbols::temp);
        if (!m_references[curve])
            VRN_COMPONENT_LOG(Warning, "the node \"postprocessing\" has no \"%s\".\"%s\"; \"%s\" writes nothing",
                              target.componentType, target.target, target.property);
    }
    return m_references[curve];
}

void Daytime::setCurve(Curve curve, const char* text)
{
    // A reference to the settings field, so the text set here is the one the property row reads
    // back.
    const char*& stored = m_settings.*curveTexts[curve];
    // An empty text counts as no curve.
    stored = text && *text ? text : nullptr;
    if (m_postprocessingNode && stored)
        setInterpolators(curveReference(curve), stored);
}

} // namespace VarnelGames
