// TDpiView<Record>: the base of the provisioning row views. A view points into one record of a
// collection (or one nested record of a row) and keeps the collection's buffer alive, so it
// stays safe to use after its collection is disposed. Its named properties are declared from a
// list with the macros below, their types and checks coming from the record's description and
// the property's shape (Tavrin/DpiFieldShapes.h).
#pragma once

#include "Interface/DpiFields.h"
#include "Qmf/TQmfRef.h"
#include "Tavrin/DisposableRef.h"
#include "Tavrin/DpiFieldShapes.h"
#include "ZerER/CTriOda.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace Tavrin::QuillmorDotNet {

// Every accessor raises ObjectDisposedException, naming the view's class, after Dispose().
// Views are not locked against each other: one thread uses a collection and its views at a time.
template <typename RecordT> class TDpiView
{
public:
    using Record = RecordT;

    TDpiView(const TDpiView&) = delete;
    TDpiView& operator=(const TDpiView&) = delete;
    virtual ~TDpiView() = default;

    // The description of the record: every field's name, offset, width and kind.
    static const DpiRecordInfo& Layout() { return Record::Layout; }
    // A copy of the whole record, and the record replaced by one: the generic access that tools
    // use with Layout(). No field is checked.
    Record Value() const
    {
        const auto U = Live();
        Record Copy;
        std::memcpy(&Copy, U.RecP, sizeof Copy);
        return Copy;
    }
    void SetValue(const Record& From)
    {
        const auto U = Live();
        std::memcpy(U.RecP, &From, sizeof From);
    }
    // Drops the view's hold on the collection's buffer; idempotent.
    void Dispose() { m_Owner.Dispose(); }

protected:
    // The view of the record at RecP inside OwnerP's buffer; FullNameP names the class.
    TDpiView(TQmfRef<CTriOda> OwnerP, uint8_t* RecP, const char* FullNameP)
        : m_Owner(OwnerP.Get()), m_RecP(RecP), m_FullNameP(FullNameP)
    {
    }

    // The record for one accessor, the view's lock held.
    struct Use
    {
        typename DisposableRef<CTriOda>::Use Guard;
        uint8_t* RecP;
    };
    Use Live() const { return Use{m_Owner.Live(m_FullNameP), m_RecP}; }
    TQmfRef<CTriOda> Owner() const { return TQmfRef<CTriOda>(m_Owner.Get()); }
    // Element index of the array field of type M at Offset; Index is checked against its size.
    template <typename M>
    static uint8_t* ElemP(uint8_t* RecP, size_t Offset, int64_t Index, const char* PropertyP)
    {
        using namespace DpiShapeDetail;
        return RecP + Offset +
               DpiShapeCheck::Index(Index, uint32_t(CountOf<M>), PropertyP) * sizeof(Elem<M>);
    }

private:
    mutable DisposableRef<CTriOda> m_Owner;
    uint8_t* m_RecP;
    const char* m_FullNameP;
};

// The members a view list declares: P(Property, Field, Shape, Param) a property and its setter
// over Field; I(...) the same over one element of an array field, by index; S(Property, Field,
// View) the view of one nested record of an array field, by index. Param names the setter's
// argument in its null and length errors; range errors name the property, index errors too.
#define QM_DPI_PROPERTY(Property, Field, Shape, Param)                                             \
    typename Shape::template Value<decltype(Record::Field)> Property() const                       \
    {                                                                                              \
        const auto U = this->Live();                                                               \
        return Shape::template Get<decltype(Record::Field)>(U.RecP + offsetof(Record, Field));     \
    }                                                                                              \
    void Set##Property(typename Shape::template Arg<decltype(Record::Field)> V)                    \
    {                                                                                              \
        const auto U = this->Live();                                                               \
        Shape::template Set<decltype(Record::Field)>(U.RecP + offsetof(Record, Field), V,          \
                                                     DpiNames{#Property, #Param});                 \
    }

#define QM_DPI_INDEXED(Property, Field, Shape, Param)                                              \
    typename Shape::template Value<DpiShapeDetail::Elem<decltype(Record::Field)>> Property(        \
        int64_t index) const                                                                       \
    {                                                                                              \
        const auto U = this->Live();                                                               \
        return Shape::template Get<DpiShapeDetail::Elem<decltype(Record::Field)>>(                 \
            this->template ElemP<decltype(Record::Field)>(U.RecP, offsetof(Record, Field), index,  \
                                                          #Property));                             \
    }                                                                                              \
    void Set##Property(                                                                            \
        int64_t index,                                                                             \
        typename Shape::template Arg<DpiShapeDetail::Elem<decltype(Record::Field)>> V)             \
    {                                                                                              \
        const auto U = this->Live();                                                               \
        Shape::template Set<DpiShapeDetail::Elem<decltype(Record::Field)>>(                        \
            this->template ElemP<decltype(Record::Field)>(U.RecP, offsetof(Record, Field), index,  \
                                                          #Property),                              \
            V, DpiNames{#Property, #Param});                                                       \
    }

#define QM_DPI_SUBVIEW(Property, Field, View)                                                      \
    std::unique_ptr<View> Property(int64_t index) const                                            \
    {                                                                                              \
        const auto U = this->Live();                                                               \
        return std::make_unique<View>(this->Owner(),                                               \
                                      this->template ElemP<decltype(Record::Field)>(               \
                                          U.RecP, offsetof(Record, Field), index, #Property));     \
    }

// Defines the view class View over records of type Rec from its list DPI_VIEW_<View>(P, I, S).
#define QM_DPI_DEFINE_VIEW(View, Rec)                                                              \
    class View : public TDpiView<Rec>                                                              \
    {                                                                                              \
    public:                                                                                        \
        static constexpr const char* FullNameP = "Tavrin.QuillmorDotNet." #View;                   \
        /* Made by the collections and by the views of enclosing records. */                       \
        View(TQmfRef<CTriOda> OwnerP, uint8_t* RecP)                                               \
            : TDpiView<Rec>(std::move(OwnerP), RecP, FullNameP)                                    \
        {                                                                                          \
        }                                                                                          \
        DPI_VIEW_##View(QM_DPI_PROPERTY, QM_DPI_INDEXED, QM_DPI_SUBVIEW)                           \
    };

} // namespace Tavrin::QuillmorDotNet
