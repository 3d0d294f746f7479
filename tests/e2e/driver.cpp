/*
 * Implements the end-to-end driver: GBK and UTF-16 conversion, bounded polling, clipboard access,
 * and App, which owns a temporary copy of the program and the process started from it. The
 * constructor creates a unique root folder, copies the executable into it and, unless told to
 * wait, calls Launch; Launch starts the process, finds the main window by caption, records its UI
 * thread and waits until posted messages are handled. Every control lookup goes from a table name
 * to an id to a child window search, and all talk with the program goes through Send and Post.
 * Hard failures throw std::runtime_error through Fail, and the destructor kills the process and
 * deletes the folder.
 */
#include "tests/e2e/driver.h"

#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <stdexcept>

#include "app/window_tables.h"

namespace yz::e2e {

namespace {

// Every cross-process SendMessage is bounded: a hung program fails the test
// instead of hanging the suite.
constexpr UINT kSendTimeoutMs = 10000;

// Throwing lets a failure deep in a helper unwind through the App destructor, which still kills
// the program and removes its folder.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Two passes: the first call with a null buffer returns the byte count n, the second fills a
// string of exactly that size. Empty input returns early, so the size query never runs on zero
// units.
std::string Utf8(std::wstring_view w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}
// Names in failure messages: GBK is unreadable in a UTF-8 log.
std::string Show(std::string_view gbk) { return Utf8(Wide(gbk)); }

// The main table is searched before the help table, so a name present in both resolves to the
// main-window control.
const ui::ControlSpec* FindSpec(std::string_view name) {
    for (const auto& c : yz::app::kMainControls)
        if (name == c.name) return &c;
    for (const auto& c : yz::app::kHelpControls)
        if (name == c.name) return &c;
    return nullptr;
}
// Same order as FindSpec; Focused uses it to turn a focused window's id back into a table name.
const ui::ControlSpec* FindSpecById(int id) {
    for (const auto& c : yz::app::kMainControls)
        if (c.id == id) return &c;
    for (const auto& c : yz::app::kHelpControls)
        if (c.id == id) return &c;
    return nullptr;
}

std::wstring ClassOf(HWND w) {
    wchar_t buf[64] = {};
    // Names longer than 63 units are cut; the callers only compare against short class names.
    GetClassNameW(w, buf, 64);
    return buf;
}

std::wstring CaptionOf(HWND w) {
    // Own-process read of a top-level caption: no message to the program.
    wchar_t buf[512] = {};
    // Captions longer than 511 units are cut, so they never equal a longer wanted caption.
    InternalGetWindowText(w, buf, 512);
    return buf;
}

// Carries the process filter in and the matches out through EnumWindows' LPARAM.
struct EnumState {
    DWORD pid;
    std::vector<HWND> found;
};
BOOL CALLBACK CollectTopLevel(HWND w, LPARAM lp) {
    auto* st = reinterpret_cast<EnumState*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // Hidden windows are skipped, so a window of the program that is not yet shown is never found.
    // Returning TRUE keeps the walk going over every top-level window.
    if (pid == st->pid && IsWindowVisible(w)) st->found.push_back(w);
    return TRUE;
}

// found must start as nullptr: callers treat a null result as "no such control".
struct ChildSearch {
    int id;
    HWND found;
};
BOOL CALLBACK FindChildById(HWND w, LPARAM lp) {
    auto* st = reinterpret_cast<ChildSearch*>(lp);
    if (GetDlgCtrlID(w) == st->id) {
        st->found = w;
        // Returning FALSE stops the walk, so the first descendant with the id in enumeration order
        // wins.
        return FALSE;
    }
    return TRUE;
}

// Depth first: a folder's contents are deleted before RemoveDirectoryW runs on it. Individual
// failures are ignored; the destructor retries the whole tree.
void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring n = fd.cFileName;
            // These entries name the folder itself and its parent; recursing into them would
            // delete outside the tree.
            if (n == L"." || n == L"..") continue;
            std::wstring p = dir + L"\\" + n;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(p);
            } else {
                // DeleteFileW refuses read-only files, so the attribute is cleared first.
                SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(p.c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

bool OpenClipboardRetry() {
    // On true the clipboard is open and the caller must call CloseClipboard.
    return WaitFor([] { return OpenClipboard(nullptr) != 0; }, 2000);
}

}  // namespace

std::wstring Wide(std::string_view gbk) {
    if (gbk.empty()) return {};
    // Code page 936 is fixed, so the result does not depend on the process's ANSI code page. Same
    // two-pass sizing as Utf8.
    int n = MultiByteToWideChar(936, 0, gbk.data(), int(gbk.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), int(gbk.size()), w.data(), n);
    return w;
}

std::string Gbk(std::wstring_view w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(936, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(936, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring BesideTheTests(std::wstring_view relative) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    // Keeps everything up to and including the last backslash: "C:\t\e2e_tests.exe" with "data\x"
    // gives "C:\t\data\x".
    return path.substr(0, path.find_last_of(L'\\') + 1).append(relative);
}

std::wstring ProgramPath() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring path;
    for (int i = 1; argv && i < argc; ++i) {
        std::wstring a = argv[i];
        // A prefix test; when several --app= arguments are given, the last one wins. substr(6)
        // drops the six characters of "--app=".
        if (a.rfind(L"--app=", 0) == 0) path = a.substr(6);
    }
    LocalFree(argv);
    if (path.empty()) Fail("e2e_tests needs --app=<path of the program>");
    if (path[0] == L'/') path = L"Z:" + path;  // Wine maps the Unix root to Z:
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

bool WaitFor(const std::function<bool()>& pred, Millis timeout) {
    ULONGLONG end = GetTickCount64() + timeout;
    for (;;) {
        // The predicate is checked before the deadline, so even a zero timeout gives it one try.
        // GetTickCount64 does not wrap, so the deadline comparison holds however long the machine
        // has run.
        if (pred()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(5);
    }
}

// --- Files ---

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        // Only CR LF breaks a line; a lone LF stays inside a line. "a\r\n\r\nb" gives "a", "",
        // "b"; "a\r\n" gives only "a"; empty text gives no lines.
        const std::size_t cut = text.find("\r\n", start);
        if (cut == std::string::npos) break;
        lines.push_back(text.substr(start, cut - start));
        start = cut + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool FileExists(const std::wstring& path) {
    // Also true for folders; the destructor uses it on root_.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// --- Clipboard ---

// The data of one format as T, or nothing when the clipboard lacks it.
template <class T, class Read>
std::optional<T> ClipboardData(UINT format, Read read) {
    // The result stays empty when the format is absent or the block cannot be locked; otherwise
    // the clipboard is closed before returning.
    if (!OpenClipboardRetry()) Fail("the clipboard stays locked");
    std::optional<T> out;
    if (HANDLE h = GetClipboardData(format)) {
        if (const void* p = GlobalLock(h)) {
            // GlobalSize may exceed the data written, so every reader stops at the first zero or
            // at the block's end.
            out = read(p, GlobalSize(h));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

std::optional<std::wstring> ClipboardUnicode() {
    return ClipboardData<std::wstring>(CF_UNICODETEXT, [](const void* p, SIZE_T size) {
        const auto* units = static_cast<const wchar_t*>(p);
        SIZE_T n = 0;
        while (n < size / sizeof(wchar_t) && units[n]) ++n;
        return std::wstring(units, n);
    });
}

std::optional<std::string> ClipboardBytes(UINT format) {
    return ClipboardData<std::string>(format, [](const void* p, SIZE_T size) {
        const auto* bytes = static_cast<const char*>(p);
        SIZE_T n = 0;
        while (n < size && bytes[n]) ++n;
        return std::string(bytes, n);
    });
}

std::optional<DWORD> ClipboardLocale() {
    return ClipboardData<DWORD>(CF_LOCALE, [](const void* p, SIZE_T size) {
        // A block shorter than a DWORD yields 0 instead of a read past its end.
        return size >= sizeof(DWORD) ? *static_cast<const DWORD*>(p) : DWORD{0};
    });
}

bool SetClipboardBytes(std::string_view bytes, UINT format) {
    if (!OpenClipboardRetry()) return false;
    EmptyClipboard();
    // Two spare zero bytes terminate the text whether it is read as bytes or as UTF-16 units.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 2);
    bool ok = false;
    if (g) {
        auto* p = static_cast<char*>(GlobalLock(g));
        memcpy(p, bytes.data(), bytes.size());
        p[bytes.size()] = p[bytes.size() + 1] = 0;
        GlobalUnlock(g);
        ok = SetClipboardData(format, g) != nullptr;
        // Once SetClipboardData succeeds the clipboard owns the block; on failure it is still ours
        // and must be freed.
        if (!ok) GlobalFree(g);
    }
    CloseClipboard();
    return ok;
}

bool EmptyTheClipboard() {
    if (!OpenClipboardRetry()) return false;
    bool ok = EmptyClipboard() != 0;
    CloseClipboard();
    return ok;
}

// --- App ---

App::App(Start when, std::wstring_view folderName) {
    // Shared by every App in the process; together with the process id and tick count it keeps
    // names distinct when tests create several Apps within one tick.
    static std::atomic<int> counter{0};
    wchar_t tmp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tmp);
    std::wstring base = tmp;
    // Without this a temp path ending in a backslash would be joined with a doubled one.
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        std::wstring candidate = base + L"\\yz-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++);
        // CreateDirectoryW fails on an existing name, so a name already taken simply moves on to
        // the next attempt, up to 100.
        if (CreateDirectoryW(candidate.c_str(), nullptr)) root_ = candidate;
    }
    if (root_.empty()) Fail("cannot create a temporary folder");
    folder_ = root_ + L"\\" + std::wstring(folderName);
    // Starting from a separate folder means the program's current directory never equals its own
    // folder.
    startDir_ = root_ + L"\\elsewhere";
    CreateDirectoryW(folder_.c_str(), nullptr);
    CreateDirectoryW(startDir_.c_str(), nullptr);
    std::wstring src = ProgramPath();
    // The substring keeps its leading backslash: source "C:\b\yz.exe" gives folder_ + "\yz.exe".
    exe_ = folder_ + src.substr(src.find_last_of(L'\\'));
    if (!CopyFileW(src.c_str(), exe_.c_str(), FALSE)) {
        // A constructor that throws never runs the destructor, so the folder is removed here by
        // hand.
        RemoveTree(root_);
        Fail("cannot copy the program from " + Utf8(src));
    }
    if (when == Start::Now) {
        try {
            Launch();
        } catch (...) {
            // Same reason as above: Launch may have started the process before failing.
            Kill();
            RemoveTree(root_);
            throw;
        }
    }
}

App::~App() {
    // Killing first releases the executable, which would otherwise block its deletion.
    Kill();
    if (process_) CloseHandle(process_);
    // The exe may stay locked for a moment after its process ended.
    WaitFor([&] {
        RemoveTree(root_);
        return !FileExists(root_);
    }, 3000);
}

void App::Launch() {
    // CreateProcessW may write into the command line, hence a modifiable copy; quoting keeps a
    // path with spaces as one argument.
    std::wstring cmd = L"\"" + exe_ + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe_.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, startDir_.c_str(), &si, &pi))
        Fail("CreateProcess failed: " + std::to_string(GetLastError()));
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    const std::wstring caption = Wide(yz::app::kMainWindow.caption);
    bool up = WaitFor([&] {
        for (HWND w : TopLevelWindows())
            if (CaptionOf(w) == caption) {
                hwnd_ = w;
                return true;
            }
        // The wait also stops as soon as the process has ended, rather than running the full 30 s.
        return !Running();
    }, 30000);
    // The failure tells a program that ended, with its exit code, apart from one still running
    // without the window.
    if (!hwnd_) {
        if (!Running()) {
            DWORD code = 0;
            GetExitCodeProcess(process_, &code);
            Fail("the program ended before its window appeared, exit code " + std::to_string(code));
        }
        Fail(up ? "no main window" : "the main window did not appear within 30 s");
    }
    // The UI thread that owns the main window; KeyDown, SetFocus and FocusedWindow act on it.
    thread_ = GetWindowThreadProcessId(hwnd_, nullptr);
    // The window shows before start-up has finished (focus, skin): wait
    // until the message loop waits for input.
    WaitForInputIdle(process_, 10000);
    Settle();
}

std::wstring App::InFolder(std::string_view gbkName) const { return folder_ + L"\\" + Wide(gbkName); }

// A zero-timeout wait returns WAIT_TIMEOUT while the process handle is unsignalled, that is, still
// running. Before Launch, process_ is null and this is false.
bool App::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

void App::Close() {
    // Posted, so this returns at once; WaitExit learns the outcome.
    if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

std::optional<DWORD> App::WaitExit(Millis timeout) {
    // Both "never launched" and "still running after the timeout" return nothing.
    if (!process_) return std::nullopt;
    if (WaitForSingleObject(process_, timeout) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

void App::Kill() {
    if (Running()) {
        // A killed program reports exit code 99 through WaitExit. The bounded wait lets the
        // process release its files before the folder is removed.
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
    }
}

std::wstring App::CurrentDirectory() const {
    // PEB -> RTL_USER_PROCESS_PARAMETERS -> CurrentDirectory.DosPath (32-bit layout).
    struct BasicInfo {
        LONG ExitStatus;
        void* PebBaseAddress;
        ULONG_PTR AffinityMask;
        LONG BasePriority;
        ULONG_PTR UniqueProcessId;
        ULONG_PTR InheritedFrom;
    } info = {};
    using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    // Information class 0 fills BasicInfo, whose PebBaseAddress starts the chain of reads below.
    if (!query || query(process_, 0, &info, sizeof info, nullptr) != 0) Fail("NtQueryInformationProcess failed");
    auto read = [&](const void* at, void* to, SIZE_T n) {
        SIZE_T got = 0;
        if (!ReadProcessMemory(process_, at, to, n, &got) || got != n) Fail("ReadProcessMemory failed");
    };
    char* params = nullptr;
    read(static_cast<char*>(info.PebBaseAddress) + 0x10, &params, sizeof params);
    struct {
        USHORT Length, MaximumLength;
        wchar_t* Buffer;
    } dosPath;
    read(params + 0x24, &dosPath, sizeof dosPath);
    // Length counts bytes, so half of it is the number of UTF-16 units.
    std::wstring dir(dosPath.Length / 2, L'\0');
    if (!dir.empty()) read(dosPath.Buffer, dir.data(), dosPath.Length);
    // A trailing backslash is trimmed except on a drive root: "C:\x\" becomes "C:\x", but "C:\"
    // stays.
    if (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
    return dir;
}

// --- Controls ---

LRESULT App::Send(HWND w, UINT msg, WPARAM wp, LPARAM lp) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_NORMAL, kSendTimeoutMs, &result)) {
        // Saved before IsWindow, which may overwrite the last error.
        DWORD err = GetLastError();
        // A destroyed target and a hung program give different messages.
        if (!IsWindow(w)) Fail("message " + std::to_string(msg) + " to a window that is gone");
        Fail("the program did not answer message " + std::to_string(msg) + " within 10 s (error " +
             std::to_string(err) + ")");
    }
    return LRESULT(result);
}

void App::Post(HWND w, UINT msg, WPARAM wp, LPARAM lp) const {
    if (!PostMessageW(w, msg, wp, lp)) Fail("PostMessage failed: " + std::to_string(GetLastError()));
}

HWND App::Control(std::string_view name, HWND window) const {
    const ui::ControlSpec* spec = FindSpec(name);
    // Two steps: the name gives an id from the tables, then that id is searched for under the
    // given window or the main one.
    if (!spec) Fail("no control named " + Show(name) + " in the control tables");
    ChildSearch st{spec->id, nullptr};
    // EnumChildWindows walks all descendants: the label inside the group box too.
    EnumChildWindows(window ? window : hwnd_, FindChildById, reinterpret_cast<LPARAM>(&st));
    if (!st.found) Fail("the window has no control " + Show(name) + " (id " + std::to_string(spec->id) + ")");
    return st.found;
}

std::string App::Text(std::string_view name, HWND window) const {
    HWND w = Control(name, window);
    LRESULT n = Send(w, WM_GETTEXTLENGTH);
    // One extra unit for the terminating zero WM_GETTEXT writes.
    std::wstring buf(size_t(n) + 1, L'\0');
    LRESULT got = Send(w, WM_GETTEXT, WPARAM(buf.size()), reinterpret_cast<LPARAM>(buf.data()));
    // Trimmed to the count actually copied, which is shorter if the text shrank between the two
    // messages.
    buf.resize(size_t(got));
    return Gbk(buf);
}

void App::SetText(std::string_view name, std::string_view gbk) {
    std::wstring w = Wide(gbk);
    // w stays alive until the synchronous Send returns, so the pointer is valid for the whole
    // call.
    Send(Control(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
}

void App::TypeAsUser(std::string_view name, std::string_view gbk) {
    HWND w = Control(name);
    std::wstring text = Wide(gbk);
    // 0 to -1 selects the whole text, so the replacement below overwrites everything.
    Send(w, EM_SETSEL, 0, -1);
    Send(w, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void App::TypeChars(std::string_view name, std::wstring_view text) {
    HWND w = Control(name);
    // lParam 1 is a repeat count of one. Characters outside the BMP go as two WM_CHAR messages,
    // one per surrogate.
    for (wchar_t c : text) Post(w, WM_CHAR, WPARAM(c), 1);
    Settle();
}

void App::Click(std::string_view name, HWND window) {
    Post(Control(name, window), BM_CLICK);
    Settle();
}

bool App::Checked(std::string_view name) const { return Send(Control(name), BM_GETCHECK) == BST_CHECKED; }

int App::ProgressPos() const { return int(Send(Control(yz::app::kProgressBar), PBM_GETPOS)); }

// With FALSE, PBM_GETRANGE returns the high limit of the range.
int App::ProgressMax() const { return int(Send(Control(yz::app::kProgressBar), PBM_GETRANGE, FALSE, 0)); }

void App::Settle() const {
    // Posted messages of one thread are handled in order, whichever of its
    // windows they go to; so once a marker posted now has been handled, all
    // earlier ones have. The marker: the modify flag of the count box, which
    // the program does not use. A modal loop (a message box) handles posted
    // messages too, so this also returns while a box is open.
    HWND marker = Control(yz::app::kCountBox);
    // Set synchronously first, so a later zero can only come from the posted reset below.
    Send(marker, EM_SETMODIFY, TRUE);
    Post(marker, EM_SETMODIFY, FALSE);
    if (!WaitFor([&] { return Send(marker, EM_GETMODIFY) == 0; }, 10000))
        Fail("the program did not handle its posted messages within 10 s");
}

void App::SettleUnlessClosed() const {
    // A key or click may close the main window (Esc): then there is nothing
    // left to wait for.
    try {
        // Settle needs the count box; if the main window is already gone there is nothing to
        // settle.
        if (IsWindow(hwnd_)) Settle();
    } catch (const std::runtime_error&) {
        // The window may be half gone while the process ends.
        if (!WaitFor([&] { return !IsWindow(hwnd_) || !Running(); }, 2000)) throw;
    }
}

void App::KeyDown(UINT vk, unsigned mods) {
    HWND target = FocusedWindow();
    if (!target) target = hwnd_;
    // Posted keys do not change the key state that the program reads with
    // GetKeyState; sharing its input state lets this process set the
    // modifiers for it.
    bool attached = false;
    BYTE saved[256] = {};
    if (mods != kNoMods) {
        // Attaching shares the key state table, so SetKeyboardState below is seen by the program's
        // GetKeyState.
        attached = AttachThreadInput(GetCurrentThreadId(), thread_, TRUE) != 0;
        if (!attached) Fail("AttachThreadInput failed");
        GetKeyboardState(saved);
        BYTE keys[256];
        memcpy(keys, saved, sizeof keys);
        // The high bit marks a key as down; both the generic and the left-hand codes are set.
        if (mods & kShift) keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
        if (mods & kCtrl) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        if (mods & kAlt) keys[VK_MENU] = keys[VK_LMENU] = 0x80;
        SetKeyboardState(keys);
    }
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    UINT down = (mods & kAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    UINT up = (mods & kAlt) ? WM_SYSKEYUP : WM_KEYUP;
    // Bit 29 is the context code that marks Alt as held.
    LPARAM flags = (mods & kAlt) ? (1 << 29) : 0;
    Post(target, down, vk, LPARAM(1 | (scan << 16)) | flags);
    // Bit 30 says the key was down before and bit 31 marks a release; the scan code sits in bits
    // 16 to 23.
    Post(target, up, vk, LPARAM(1 | (scan << 16) | (1u << 30) | (1u << 31)) | flags);
    try {
        SettleUnlessClosed();
    } catch (...) {
        // The saved state is restored and the input detached on both the throwing and the normal
        // path.
        if (attached) {
            SetKeyboardState(saved);
            AttachThreadInput(GetCurrentThreadId(), thread_, FALSE);
        }
        throw;
    }
    if (attached) {
        SetKeyboardState(saved);
        AttachThreadInput(GetCurrentThreadId(), thread_, FALSE);
    }
}

HWND App::FocusedWindow() const {
    GUITHREADINFO gi = {};
    gi.cbSize = sizeof gi;
    // Null when the thread cannot be queried or has no focused window.
    if (!GetGUIThreadInfo(thread_, &gi)) return nullptr;
    return gi.hwndFocus;
}

std::string App::Focused() const {
    HWND f = FocusedWindow();
    if (!f) return {};
    const ui::ControlSpec* spec = FindSpecById(GetDlgCtrlID(f));
    // Also empty when the focused control's id is not in the tables.
    return spec ? spec->name : "";
}

void App::SetFocus(std::string_view name) {
    HWND w = Control(name);
    // SetFocus works only on windows of the caller's input thread.
    if (!AttachThreadInput(GetCurrentThreadId(), thread_, TRUE)) Fail("AttachThreadInput failed");
    ::SetFocus(w);
    // Detached before Settle so the program runs alone while this process waits.
    AttachThreadInput(GetCurrentThreadId(), thread_, FALSE);
    Settle();
}

void App::LeftButtonDown(std::string_view name, HWND window) {
    HWND w = Control(name, window);
    RECT r;
    GetClientRect(w, &r);
    // The client centre: an 80 by 20 control is hit at 40, 10.
    LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    Post(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Post(w, WM_LBUTTONUP, 0, at);
    SettleUnlessClosed();
}

void App::MouseClick(std::string_view name, int x, int y, HWND window) {
    RECT r;
    GetWindowRect(Control(name, window), &r);
    // A negative offset counts from the far edge: left 100, right 300 and x = -5 give 295.
    int px = x >= 0 ? r.left + x : r.right + x;
    int py = y >= 0 ? r.top + y : r.bottom + y;
    // Wine maps an absolute dx to (dx * width) >> 16: round up.
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT in[3] = {};
    for (auto& i : in) i.type = INPUT_MOUSE;
    // Rounding up keeps the pixel after Wine's shift: at width 1000 and px 3, (196608 + 999) /
    // 1000 = 197 maps back to 3, while plain division gives 196, which maps to 2.
    in[0].mi.dx = LONG((px * 65536LL + w - 1) / w);
    in[0].mi.dy = LONG((py * 65536LL + h - 1) / h);
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (SendInput(3, in, sizeof(INPUT)) != 3) Fail("SendInput failed");
    // Input messages come after posted ones, so no marker tells when the
    // program has handled the click: the caller waits for its effect.
    WaitFor([&] {
        POINT p;
        GetCursorPos(&p);
        return p.x == px && p.y == py;
    }, 2000);
}

RECT App::RectInParent(std::string_view name, HWND window) const {
    HWND w = Control(name, window);
    RECT r;
    GetWindowRect(w, &r);
    // Both corners, passed as two points, are converted from screen coordinates to the parent's
    // client coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// --- Top-level windows ---

std::vector<HWND> App::TopLevelWindows() const {
    // pid_ is 0 before Launch.
    EnumState st{pid_, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&st));
    return st.found;
}

namespace {

// The first window of candidates() with the caption, waiting for it.
HWND WaitForCaption(const std::function<std::vector<HWND>()>& candidates, std::string_view caption,
                    Millis timeout) {
    const std::wstring want = Wide(caption);
    HWND found = nullptr;
    // candidates() is called again on every poll, so a window that appears later is still found.
    // Null on timeout.
    WaitFor([&] {
        for (HWND w : candidates())
            if (CaptionOf(w) == want) {
                found = w;
                return true;
            }
        return false;
    }, timeout);
    return found;
}

}  // namespace

HWND App::FindWindowByCaption(std::string_view caption, Millis timeout) const {
    return WaitForCaption([this] { return TopLevelWindows(); }, caption, timeout);
}

std::vector<HWND> App::MessageBoxes() const {
    std::vector<HWND> boxes;
    for (HWND w : TopLevelWindows())
        if (ClassOf(w) == L"#32770") boxes.push_back(w);
    return boxes;
}

HWND App::FindMessageBox(std::string_view title, Millis timeout) const {
    return WaitForCaption([this] { return MessageBoxes(); }, title, timeout);
}

std::string App::MessageText(HWND box) const {
    // Falls back to the first Static child with text, in z-order, when no child has this id.
    HWND text = GetDlgItem(box, 0xFFFF);
    if (!text) {
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (_wcsicmp(ClassOf(c).c_str(), L"Static") == 0 && GetWindowTextLengthW(c) > 0) {
                text = c;
                break;
            }
    }
    if (!text) Fail("the message box has no text");
    LRESULT n = Send(text, WM_GETTEXTLENGTH);
    std::wstring buf(size_t(n) + 1, L'\0');
    LRESULT got = Send(text, WM_GETTEXT, WPARAM(buf.size()), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(size_t(got));
    return Gbk(buf);
}

void PressMessageBox(HWND box) {
    std::vector<HWND> buttons;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (_wcsicmp(ClassOf(c).c_str(), L"Button") == 0 && IsWindowVisible(c)) buttons.push_back(c);
    // With exactly one visible button its own id is sent, so a box whose only button is not OK
    // still closes; otherwise IDOK is sent.
    if (buttons.size() == 1) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(buttons[0]), BN_CLICKED),
                     reinterpret_cast<LPARAM>(buttons[0]));
    } else {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
}

void App::CloseMessageBox(HWND box) {
    PressMessageBox(box);
    // Waits up to 5 s for the box to be destroyed.
    if (!WaitFor([&] { return !IsWindow(box); }, 5000)) Fail("the message box did not close");
}

bool App::ExpectNoMessageBox(Millis within, std::string_view title) const {
    // Returns false as soon as a matching box appears; otherwise the whole span is waited out.
    return FindMessageBox(title, within) == nullptr;
}

}  // namespace yz::e2e
