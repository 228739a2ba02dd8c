// The CPU component: one core slot of the binding with a property face.
#pragma once

#include "CpuFlags.h"
#include "M6502.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class T6502 : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint8 Cores READ Cores WRITE SetCores)
    Q_PROPERTY(quint8 Core READ Core WRITE SetCore)
    Q_PROPERTY(bool Running READ Running WRITE SetRunning)
    Q_PROPERTY(quint8 RegA READ RegA WRITE SetRegA)
    Q_PROPERTY(quint8 RegX READ RegX WRITE SetRegX)
    Q_PROPERTY(quint8 RegY READ RegY WRITE SetRegY)
    Q_PROPERTY(Cpu6502Flags::TCPUFlags RegP READ RegP WRITE SetRegP)
    Q_PROPERTY(quint8 RegS READ RegS WRITE SetRegS)
    Q_PROPERTY(quint16 RegPC READ RegPC WRITE SetRegPC)
    Q_PROPERTY(quint16 VectorNMI READ VectorNMI WRITE SetVectorNMI)
    Q_PROPERTY(quint16 VectorRST READ VectorRST WRITE SetVectorRST)
    Q_PROPERTY(quint16 VectorIRQ READ VectorIRQ WRITE SetVectorIRQ)

public:
    using TNotifyEvent = std::function<void(T6502 *Sender)>;

    // Takes the next free core slot of the single binding.
    explicit T6502(QObject *owner = nullptr);
    // Takes core slot Core of Binding (the slot is filled when empty).
    T6502(TM6502 &Binding, quint8 Core, QObject *owner = nullptr);
    ~T6502() override;

    quint8 Cores() const { return FBinding->CoreCount(); }
    void SetCores(quint8 Value) { FBinding->SetCoreCount(Value); }
    quint8 Core() const { return FCore; }
    void SetCore(quint8 Value);
    // The slot's run flag, kept by the binding alone: whoever sets it there
    // (a trap handler, the clock) is seen here. A new slot starts stopped.
    bool Running() const { return FCore < TM6502::MaxCores && FBinding->Enabled(FCore); }
    void SetRunning(bool Value);

    const T6502Event &OnRead() const { return FOnRead; }
    void SetOnRead(T6502Event Handler);
    const T6502Event &OnWrite() const { return FOnWrite; }
    void SetOnWrite(T6502Event Handler);
    const T6502Event &OnCall() const { return FOnCall; }
    void SetOnCall(T6502Event Handler);
    const TNotifyEvent &OnCycle() const { return FOnCycle; }
    void SetOnCycle(TNotifyEvent Handler) { FOnCycle = std::move(Handler); }

    quint8 RegA() const { return Registers()->A; }
    void SetRegA(quint8 v) { Registers()->A = v; }
    quint8 RegX() const { return Registers()->X; }
    void SetRegX(quint8 v) { Registers()->X = v; }
    quint8 RegY() const { return Registers()->Y; }
    void SetRegY(quint8 v) { Registers()->Y = v; }
    TCPUFlags RegP() const { return TCPUFlags(Registers()->P); }
    void SetRegP(TCPUFlags v) { Registers()->P = quint8(v.toInt()); }
    quint8 RegS() const { return Registers()->S; }
    void SetRegS(quint8 v) { Registers()->S = v; }
    quint16 RegPC() const { return Registers()->PC; }
    void SetRegPC(quint16 v) { Registers()->PC = v; }
    quint16 VectorNMI() const { return ReadWord(0xFFFA); }
    void SetVectorNMI(quint16 v) { WriteWord(0xFFFA, v); }
    quint16 VectorRST() const { return ReadWord(0xFFFC); }
    void SetVectorRST(quint16 v) { WriteWord(0xFFFC, v); }
    quint16 VectorIRQ() const { return ReadWord(0xFFFE); }
    void SetVectorIRQ(quint16 v) { WriteWord(0xFFFE, v); }

    TM6502 *Binding() const { return FBinding; }
    uint8_t *Memory() const { return FBinding->Memory(); }
    TCPURegisters *Registers() const { return FBinding->CoreRegisters(FCore); }

    void SetCallback(int Kind, uint16_t Address) { FBinding->SetCallback(FCore, Kind, Address); }
    uint16_t ReadWord(uint16_t Address) const { return FBinding->ReadWord(FCore, Address); }
    void WriteWord(uint16_t Address, uint16_t Value) { FBinding->WriteWord(FCore, Address, Value); }
    uint8_t PopByte() { return FBinding->PopByte(FCore); }
    uint16_t PopReturnAddress() { return FBinding->PopReturnAddress(FCore); }
    void Reset() { FBinding->Reset(FCore); }
    void NMI() { FBinding->NMI(FCore); }
    void IRQ() { FBinding->IRQ(FCore); }
    void Step() { FBinding->Step(); }
    void ClearMemory();

    // Steps every running core, calls OnCycle and processes pending events
    // until Running is cleared. Events are processed after every
    // EventSteps passes, and also once EventMs milliseconds have gone by
    // when EventMs is above 0.
    void Run();
    void SetEventPolicy(int EventSteps, int EventMs);
    int EventSteps() const { return FEventSteps; }
    int EventMs() const { return FEventMs; }

private:
    TM6502 *FBinding;
    quint8 FCore = 0;
    T6502Event FOnCall;
    T6502Event FOnRead;
    T6502Event FOnWrite;
    TNotifyEvent FOnCycle;
    int FEventSteps = 1;
    int FEventMs = 0;
};
