#pragma once

// An element detector over a tree of elements the test builds. Hit tests find the innermost element
// of the application whose frame holds the point (the last one added of those); chains are built by
// the same rules as the real detector's (buildElementChain). Answers come through the main queue given
// at construction, as the real detector's do, and a newer chain request supersedes an older one.

#include "core/MainQueue.h"
#include "platform/ElementDetecting.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

struct FakeElement final : public ElementReference {
    QString role;
    // Nothing: the element has no frame at all.
    std::optional<QRectF> frame;
    std::shared_ptr<const FakeElement> parent;
    // The candidates of its text, in the detector's order of preference.
    std::optional<QString> contents;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> selectedText;
};

// The role of a password field, which is never read.
inline constexpr auto kFakePasswordRole = u"password text";

class FakeElementTree final : public ElementTreeReading {
public:
    std::optional<QRectF> frame(const ElementHandle& element) override
    {
        ++frameReads;
        const auto* fake = dynamic_cast<const FakeElement*>(element.get());
        return fake ? fake->frame : std::nullopt;
    }
    ElementHandle parent(const ElementHandle& element) override
    {
        const auto* fake = dynamic_cast<const FakeElement*>(element.get());
        return fake ? fake->parent : nullptr;
    }

    int frameReads = 0;
};

class FakeElementDetector final : public ElementDetecting {
public:
    explicit FakeElementDetector(std::shared_ptr<MainQueue> mainQueue) : m_mainQueue(std::move(mainQueue)) {}

    // Makes an element of application `pid`; `parent` may be null. Outer elements first.
    std::shared_ptr<const FakeElement> add(qint64 pid, FakeElement element)
    {
        auto made = std::make_shared<const FakeElement>(std::move(element));
        m_elements[pid].push_back(made);
        return made;
    }

    void setAvailable(bool available) { m_available = available; }
    const std::vector<qint64>& enabledPIDs() const { return m_enabled; }
    int chainRequests() const { return m_chainRequests; }

    bool isAvailable() override { return m_available; }

    void elementChain(QPointF point, qint64 pid, int maxDepth, const Lifetime& owner,
                      std::function<void(ElementChain)> done) override
    {
        ++m_chainRequests;
        const int generation = ++*m_generation;
        ElementHandle hit;
        for (const auto& element : m_elements[pid])
            if (element->frame && element->frame->contains(point)) hit = element;
        FakeElementTree tree;
        ElementChain chain = hit ? buildElementChain(hit, maxDepth, tree) : ElementChain{};
        m_mainQueue->async(
            owner, [current = m_generation, generation, chain = std::move(chain), done = std::move(done)] {
                if (generation == *current) done(chain);
            });
    }

    void role(ElementHandle element, const Lifetime& owner,
              std::function<void(std::optional<QString>)> done) override
    {
        const auto* fake = dynamic_cast<const FakeElement*>(element.get());
        std::optional<QString> role = fake ? std::optional<QString>(fake->role) : std::nullopt;
        m_mainQueue->async(owner, [role, done = std::move(done)] { done(role); });
    }

    void text(ElementHandle element, const Lifetime& owner,
              std::function<void(std::optional<QString>)> done) override
    {
        const auto* fake = dynamic_cast<const FakeElement*>(element.get());
        std::optional<QString> text;
        if (fake && fake->role != kFakePasswordRole) {
            const std::optional<QString> candidates[] = {fake->contents, fake->name, fake->description,
                                                         fake->selectedText};
            text = readableText(candidates);
        }
        m_mainQueue->async(owner, [text, done = std::move(done)] { done(text); });
    }

    void enableAccessibility(qint64 pid) override { m_enabled.push_back(pid); }

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    std::map<qint64, std::vector<std::shared_ptr<const FakeElement>>> m_elements;
    std::vector<qint64> m_enabled;
    bool m_available = true;
    // Moves with every chain request; only the newest is answered.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    int m_chainRequests = 0;
};

} // namespace tulvo
