// Answers the message boxes that the calling thread opens while an answerer lives, without anyone at the
// screen: a CBT hook on the thread sees each box as it is activated, records its caption and text, and
// presses the chosen button. Nothing waits on a clock.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CMessageBoxAnswerer
{
  public:
    struct Box
    {
        std::string caption;
        std::string text;
    };

    explicit CMessageBoxAnswerer(int button); // IDOK or IDCANCEL
    ~CMessageBoxAnswerer();
    CMessageBoxAnswerer(const CMessageBoxAnswerer&) = delete;
    CMessageBoxAnswerer& operator=(const CMessageBoxAnswerer&) = delete;

    const std::vector<Box>& boxes() const { return seen; }

  private:
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam);

    HHOOK handle = nullptr;
    int button;
    std::vector<Box> seen;
};
