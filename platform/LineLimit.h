// A line edit that says so when typed or pasted text goes past its length limit, instead of
// dropping the rest without a word.
#pragma once

class QLineEdit;

// Shows a tip under `edit` whenever input is cut at its maximum length.
void TellWhenCut(QLineEdit& edit);
