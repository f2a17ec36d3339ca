#include "Sampling.h"

#include "Errors.h"
#include "SlotSampler.h"

#include <charconv>
#include <cmath>

namespace brevolin {

void generate(std::int32_t count, std::int32_t low, std::int32_t high, const Sinus &slot,
              SampleArray &target, Random &rng) {
    const detail::SlotPlan plan = detail::planSlot(count, low, high, slot);

    // The bounds check is hoisted: write what fits, then fail at the first
    // index past the end exactly as a checked store there would, without
    // drawing its noise or reseeding.
    const std::int32_t fits = count < target.length() ? count : target.length();
    if (fits > 0) {
        Extended *out = &target.at(0);
        detail::RunningPoint at = detail::startOf(plan);
        detail::roundedSamples(plan, at, fits, out);
        detail::finishSamples(plan, fits, out, rng);
    }
    if (fits < count)
        raise(ErrorKind::RangeCheck);
    rng.randomize();
}

void genFinal(std::int32_t count, std::int32_t low, std::int32_t high,
              const std::array<Sinus, kSlotCount> &sinuses,
              const std::array<bool, kSlotCount> &mixed,
              std::array<SampleArray, kSlotCount> &slotData, SampleArray &finalData, Random &rng) {
    for (SampleArray &data : slotData)
        data.setLength(count);
    for (int k = 0; k < kSlotCount; ++k)
        if (mixed[k])
            generate(count, low, high, sinuses[k], slotData[k], rng);
    finalData.setLength(count);
    for (std::int32_t i = 0; i < count; ++i) {
        Extended &element = finalData.at(i);
        element = 0;
        std::int32_t n = 0;
        for (int k = 0; k < kSlotCount; ++k) {
            if (mixed[k]) {
                element += slotData[k].at(i);
                n = checkedAdd(n, 1);
            }
        }
        element = checkedDiv(element, static_cast<Extended>(n));
    }
}

namespace {

void extremes(const SampleArray &data, Extended &lo, Extended &hi) {
    lo = data.at(0);
    hi = lo;
    for (std::int32_t i = 0; i < data.length(); ++i) {
        const Extended e = data.at(i);
        if (e < lo)
            lo = e;
        if (e > hi)
            hi = e;
    }
}

} // namespace

void scaleData(std::int32_t minimum, std::int32_t maximum, SampleArray &finalData,
               std::string &minlabel) {
    Extended lo;
    Extended hi;
    extremes(finalData, lo, hi);
    minlabel = formatGeneral(lo) + " - " + formatGeneral(hi);

    const Extended stretch = checkedSub(maximum, minimum);
    const Extended bottom = minimum;
    // An all-equal table divides 0 by 0 at element 0, before anything changed.
    for (std::int32_t i = 0; i < finalData.length(); ++i) {
        Extended &e = finalData.at(i);
        e = static_cast<Extended>(roundEven(checkedDiv(stretch * (e - lo), hi - lo) + bottom));
    }

    extremes(finalData, lo, hi);
    minlabel += " ; " + formatGeneral(lo) + " - " + formatGeneral(hi);
}

std::string formatGeneral(Extended v) {
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    if (v == 0)
        return "0";

    // 15 significant digits as d.dddddddddddddde±x, then laid out by hand.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);
    const std::size_t ePos = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t k = negative ? 1 : 0; k < ePos; ++k)
        if (text[k] != '.')
            digits += text[k];
    const int exponent = std::stoi(text.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // Built by appending: GCC 12 warns falsely on chains of string + at -O3.
    std::string out;
    if (negative)
        out.push_back('-');
    if (exponent < -5 || exponent >= 15) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        out.append(std::to_string(exponent));
    } else if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits);
    } else {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out.append(digits);
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out.push_back('.');
            out.append(digits, intDigits);
        }
    }
    return out;
}

} // namespace brevolin
