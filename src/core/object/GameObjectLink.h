// A handle to a game object: one 32-bit word whose bits 0 to 23 hold the
// object's 1-based slot in the object table, 0 for no object. Objects keep
// links to one another, never pointers, and resolve them at every use, so a
// deleted object is seen as absent instead of reached through a stale
// pointer. Links are copied, compared, saved and handed to scripts as plain
// words; the top eight bits may carry a caller's own index and resolving
// ignores them.
//
// The table lives above this layer (the object repository); links reach it
// through the ObjectTable interface it implements.
#pragma once

#include <cstdint>
#include <type_traits>

namespace kv {

class GameObject;

// The slots that links name. Position i holds the object whose link is i+1,
// null, or the mark of a freed slot.
class ObjectTable {
public:
    virtual int32_t slotCount() const = 0;
    // The object at the zero-based position within slotCount(); null for an
    // empty slot; `dead` tells a freed one.
    virtual GameObject* slotObject(int32_t position, bool& dead) const = 0;
    // Marks the slot of an object that is going dead and puts its position
    // on the free stack (at most once).
    virtual void releaseSlot(int32_t position) = 0;

protected:
    ~ObjectTable() = default;
    // Records in the object the link this table gave it (0 and no table
    // when it gave it none, or took it back).
    static void assignSlot(GameObject& object, ObjectTable* table, int32_t link);
};

// The table links resolve through: the newest one registered that still
// lives; null while there is none. Tables register as they are made and
// leave as they go; everything runs on the main thread.
ObjectTable* objectTable();
void registerObjectTable(ObjectTable& table);
void unregisterObjectTable(ObjectTable& table);

class GameObjectLink {
public:
    static constexpr uint32_t INDEX_MASK = 0x00FFFFFFu;

    constexpr GameObjectLink() = default;
    constexpr GameObjectLink(uint32_t word) : word_(word) {}
    constexpr GameObjectLink(int32_t word) : word_(static_cast<uint32_t>(word)) {}
    // The object's link; a null object reports "Memory broken in GameObject
    // index access" and gives 0. (Templates, so that a literal 0 stays a word.)
    template <class T>
        requires std::is_base_of_v<GameObject, T>
    explicit GameObjectLink(const T* object) : word_(wordOf(object, true))
    {
    }
    template <class T>
        requires std::is_base_of_v<GameObject, T>
    GameObjectLink& operator=(const T* object)
    {
        word_ = wordOf(object, true);
        return *this;
    }
    constexpr GameObjectLink& operator=(uint32_t word)
    {
        word_ = word;
        return *this;
    }
    constexpr GameObjectLink& operator=(int32_t word)
    {
        word_ = static_cast<uint32_t>(word);
        return *this;
    }
    // True when the link's index differs from the object's; a null object
    // reports as above and counts as 0.
    template <class T>
        requires std::is_base_of_v<GameObject, T>
    bool operator!=(const T* object) const
    {
        return (word_ & INDEX_MASK) != wordOf(object, true);
    }
    // The same link, but a null object gives 0 without a report.
    static GameObjectLink fromObject(const GameObject* object) { return GameObjectLink(wordOf(object, false)); }

    constexpr operator uint32_t() const { return word_; }
    constexpr uint32_t word() const { return word_; }
    constexpr int32_t index() const { return static_cast<int32_t>(word_ & INDEX_MASK); }

    // The object the link names in the registered table. Never fails: no
    // table or a table without slots gives null silently; an index outside
    // the slots (0 too) logs "OUT OF OBJECT ACCESS index [%i]", a freed slot
    // "Try to access to dead object pointer [%i]. Redirect to null ptr", and
    // both give null.
    GameObject* resolve() const { return resolveIn(objectTable()); }
    GameObject* resolveIn(const ObjectTable* table) const;
    // Null at once, without a report, for the word 0; otherwise resolve().
    GameObject* object() const { return word_ == 0 ? nullptr : resolve(); }
    GameObject* objectIn(const ObjectTable* table) const { return word_ == 0 ? nullptr : resolveIn(table); }

private:
    static uint32_t wordOf(const GameObject* object, bool report);

    uint32_t word_ = 0;
};

static_assert(sizeof(GameObjectLink) == 4, "a link is saved and handed to scripts as one word");

class FieldReader;
class FieldWriter;
// Saved as its uint32 word.
void writeFields(FieldWriter& out, const GameObjectLink& link);
void readFields(FieldReader& in, GameObjectLink& link);

} // namespace kv
