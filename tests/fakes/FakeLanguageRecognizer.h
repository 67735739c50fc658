#pragma once

// A language recogniser that answers every text with the hypotheses the test set, and records what it
// was asked: the texts and the maximum of each call. Safe to call from any thread.

#include "translation/LanguageDetection.h"

#include <QString>

#include <mutex>
#include <utility>
#include <vector>

namespace tulvo {

class FakeLanguageRecognizer final : public LanguageRecognizing {
public:
    FakeLanguageRecognizer() = default;
    explicit FakeLanguageRecognizer(std::vector<LanguageHypothesis> answer) : m_answer(std::move(answer)) {}

    void setAnswer(std::vector<LanguageHypothesis> answer)
    {
        std::scoped_lock lock(m_mutex);
        m_answer = std::move(answer);
    }

    std::vector<LanguageHypothesis> hypotheses(const QString& text, int maximum) override
    {
        std::scoped_lock lock(m_mutex);
        m_texts.push_back(text);
        m_maximums.push_back(maximum);
        return m_answer;
    }

    std::vector<QString> texts() const
    {
        std::scoped_lock lock(m_mutex);
        return m_texts;
    }

    std::vector<int> maximums() const
    {
        std::scoped_lock lock(m_mutex);
        return m_maximums;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LanguageHypothesis> m_answer;
    std::vector<QString> m_texts;
    std::vector<int> m_maximums;
};

} // namespace tulvo
