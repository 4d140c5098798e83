// Sets up the test prefix: Wine's PostScript driver with a printer of ours as
// the default printer, its port mapped to a file. With "--check" it prints the
// profile's default device and answers 0 only when it names the test printer.
#include <windows.h>
#include <winspool.h>
#include <cstdio>
#include <cstring>

static const char kPrinter[] = "KV Test Printer";
static const char kDriver[] = "Wine PostScript Driver";

static int Check()
{
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    printf("device=%s\n", device);
    return strncmp(device, kPrinter, strlen(kPrinter)) == 0 && device[strlen(kPrinter)] == ',' ? 0 : 1;
}

static bool WritePpd(char* path, DWORD size)
{
    HMODULE spool = LoadLibraryExA("winspool.drv", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!spool) { fprintf(stderr, "winspool.drv: %lu\n", GetLastError()); return false; }
    HRSRC res = FindResourceA(spool, MAKEINTRESOURCEA(1), "PPDFILE");
    HGLOBAL data = res ? LoadResource(spool, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    DWORD len = res ? SizeofResource(spool, res) : 0;
    if (!bytes || !len) { fprintf(stderr, "no PPD resource\n"); return false; }
    DWORD need = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, (BYTE*)path, size, &need)) {
        fprintf(stderr, "GetPrinterDriverDirectoryA: %lu\n", GetLastError());
        return false;
    }
    CreateDirectoryA(path, nullptr);
    strncat(path, "\\kvtest.ppd", size - strlen(path) - 1);
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) { fprintf(stderr, "create %s: %lu\n", path, GetLastError()); return false; }
    DWORD written = 0;
    BOOL ok = WriteFile(f, bytes, len, &written, nullptr) && written == len;
    CloseHandle(f);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--check") == 0) return Check();
    if (argc < 2) { fprintf(stderr, "usage: prefix_setup OUTPUT-FILE | --check\n"); return 2; }

    char ppd[MAX_PATH] = {};
    if (!WritePpd(ppd, sizeof ppd)) return 1;

    DRIVER_INFO_3A di = {};
    di.cVersion = 3;
    di.pName = (LPSTR)kDriver;
    di.pEnvironment = (LPSTR)"Windows NT x86";
    di.pDriverPath = (LPSTR)"wineps.drv";
    di.pDataFile = ppd;
    di.pConfigFile = (LPSTR)"wineps.drv";
    if (!AddPrinterDriverA(nullptr, 3, (BYTE*)&di) && GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
        fprintf(stderr, "AddPrinterDriverA: %lu\n", GetLastError());
        return 1;
    }

    // The port is read at job time: printed jobs go to the named Unix file.
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Printing\\Spooler", 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key, "LPT1:", 0, REG_SZ, (const BYTE*)argv[1], (DWORD)strlen(argv[1]) + 1);
        RegCloseKey(key);
    }

    PRINTER_INFO_2A pi = {};
    pi.pPrinterName = (LPSTR)kPrinter;
    pi.pPortName = (LPSTR)"LPT1:";
    pi.pDriverName = (LPSTR)kDriver;
    pi.pPrintProcessor = (LPSTR)"WinPrint";
    pi.pDatatype = (LPSTR)"RAW";
    HANDLE printer = AddPrinterA(nullptr, 2, (BYTE*)&pi);
    if (printer) ClosePrinter(printer);
    else if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
        fprintf(stderr, "AddPrinterA: %lu\n", GetLastError());
        return 1;
    }
    if (!SetDefaultPrinterA(kPrinter)) {
        fprintf(stderr, "SetDefaultPrinterA: %lu\n", GetLastError());
        return 1;
    }
    return Check();
}
