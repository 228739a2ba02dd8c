extern void LoadBASIC();
extern void LoadCFFA1();
extern void EnableSegDevice();
extern void LoadPRG(const char* filename);
extern void LoadBlock(const char* filename);
extern void LoadBlockInto(const char* filename, int addr);
extern void CPUReset();
extern void CPUStart();
extern void CPUStop();
extern void UpdateMemoryViewer();
extern void SetByte(int addr, char b);
extern char GetByte(int addr);
extern void CopyMem(int addr, char* buf, char size);
extern void CPUWait();
extern void SetMonitor(int addr);
extern void SetMemcard(const char* filename);
extern void SetTitle(const char* title);
extern void WaitFor(int addr, char v);

/* The scenario console: sections of the card's texts, keys typed into it. */
extern char PrintText(const char* name);
extern char GetKey();
extern char WaitKey();
extern void Sleep();

/* Checking a game program on the game core. RunGame returns 0 when the
   program halted, 1 when it still ran after the cycles (it is stopped),
   2 when it wrote into the scenario's memory (which is put back). */
struct GameRegs {
    unsigned char a, x, y, p, s;
    unsigned int pc;
};
extern void SetGameRegs(const struct GameRegs* regs);
extern void GetGameRegs(struct GameRegs* regs);
extern char RunGame(unsigned int cycles);
extern void GameKeys(const char* keys);
extern char GameOutput(char* buf, char size);
extern char GameIRQ();
extern void ReadMem(char* buf, int addr, char size);

/* Progress kept in the workspace between runs. */
extern void MarkDone(const char* name);
extern char IsDone(const char* name);

extern unsigned int VectorNMI;
extern unsigned int VectorRST;
extern unsigned int VectorIRQ;
extern unsigned int MemAddr;
extern unsigned int GameSpeed;
