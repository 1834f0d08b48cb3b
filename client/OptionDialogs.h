#pragma once
class QWidget;
// Options menu: the on-receipt options and the check interval, both modal.
void ShowReceiptOptions(QWidget* owner);    // OptRepMess
void ShowCheckInterval(QWidget* owner);     // OptChkMess
