#pragma once
// The worker that builds the topic-definition lookup for study-note views; it grows with the
// content lookups.

class LoadDefinitionsThread {
public:
    virtual ~LoadDefinitionsThread() = default;
};
