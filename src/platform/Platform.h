#pragma once
// The Qt side of the editor: adapters that the main window reaches the system through.
